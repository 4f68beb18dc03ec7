// vorel::WebSocket: the native object behind vorel_native.WebSocket. It keeps
// the connection's state and the script object whose "onOpen", "onMsg",
// "onError" and "onClose" hear the events, and drives a WebSocketImpl that joins
// it to the platform client. Events reach it only as main-thread steps, so
// every handler runs on the main thread in a tick. "onClose" hears the close
// code, the reason and whether the closing handshake completed (wasClean):
// a connection that ended without one closes with 1006 and false.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptRef.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorel {

class WebSocketImpl;

class WebSocket final : public CoreObject {
public:
    enum ReadyState : int32_t { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    static ObjectRef<WebSocket> create();

    // Sets the listener; the first call also connects to the fixed-up `url`
    // (fixWebSocketUrl). Later calls only replace the listener.
    void open(const std::string& url, const std::string& protocols, const ObjectRef<CoreObject>& listener);
    // Handed to the client whatever the state; the client drops what it cannot send.
    void sendText(const std::string& text);
    void sendBinary(const uint8_t* bytes, size_t length);
    // Asks the client to close, unless closing or closed already; "onClose"
    // follows when the client reports the close.
    void close();

    int32_t readyState() const { return m_readyState; }
    // The connection, null before open() and after the close.
    WebSocketImpl* impl() const { return m_impl; }

    // The client's events, as main-thread steps (WebSocketListener).
    void didOpen();
    void didReceiveMessage(const std::string& text);
    void didReceiveData(const std::string& bytes);
    void didFail(const std::string& description);
    // `code` 1006 (abnormalClosure) is the end of a connection without a
    // closing handshake; any other code is the peer's, of a clean close.
    void didClose(int32_t code, const std::string& reason);

    static constexpr int32_t abnormalClosure = 1006;

private:
    WebSocket() = default;
    // Lets the connection go: the client is asked to close, no handler is called.
    ~WebSocket() override;

    ScriptRef<CoreObject> m_listener;
    WebSocketImpl* m_impl { nullptr }; // holds the owner's reference
    int32_t m_readyState { Connecting };
};

// The URL with its scheme separator mended: the first ':' and the run of
// slashes and backslashes after it become "://" (so "ws:/h", "ws:\\\\h" and
// "ws:h" all give "ws://h"). Without any ':' the first character and the run
// after it are replaced.
std::string fixWebSocketUrl(std::string url);

} // namespace vorel
