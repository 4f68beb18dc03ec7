// WebSocketClient: one client connection over ws:// or wss:// (RFC 6455) with
// its events delivered on a delegate queue. The runtime needs only this much:
// open a URL, send a text or a binary message, close, and hear opened, text
// message, binary message, failed with a description, closed with a code and
// a reason. Framing, the handshake, TLS, ping and pong live in the .cpp, the
// only file that sees Boost.Beast.
//
// Safety: only the ws and wss schemes connect; wss verifies the server's chain
// (the system's authorities plus the configuration's extra file) and its host
// name, and sends the host name as SNI. A received message over
// `maxMessageSize` bytes, or a text message that is not valid UTF-8, fails the
// connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vorel {
class DispatchQueue;
}

namespace vorel::platform {

struct WebSocketConfiguration {
    // A PEM file of certificate authorities trusted besides the system's (tests
    // trust their own authority this way); empty: the system's only.
    std::string additionalTrustedCAFile;
    // The largest message a peer may send, in bytes.
    size_t maxMessageSize { 16u << 20 };
};

// Receives a client's events, one at a time, on the client's delegate queue.
// After webSocketDidFailWithError or webSocketDidCloseWithCode nothing follows.
class WebSocketClientDelegate {
public:
    virtual ~WebSocketClientDelegate() = default;
    virtual void webSocketDidOpen() = 0;
    virtual void webSocketDidReceiveMessageWithString(std::string text) = 0;
    virtual void webSocketDidReceiveMessageWithData(std::string bytes) = 0;
    virtual void webSocketDidFailWithError(const std::string& description) = 0;
    // `code` is the peer's close code, 1005 when its close frame carried none.
    virtual void webSocketDidCloseWithCode(int32_t code, const std::string& reason) = 0;
};

class WebSocketClient {
public:
    // Nothing connects before open().
    explicit WebSocketClient(std::string url, WebSocketConfiguration configuration = {});
    // Drops the connection at once (no closing handshake, no further events)
    // and joins the client's thread. Any thread but the client's own (which
    // never runs outside this file).
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // The delegate is held weakly and read when each event is delivered, so an
    // event already queued for a delegate that was detached or destroyed is
    // dropped. Any thread.
    void setDelegate(std::weak_ptr<WebSocketClientDelegate> delegate);
    // Where events run. REQUIRES: set before open(); `queue` outlives the client.
    void setDelegateDispatchQueue(DispatchQueue* queue);

    // Starts connecting on the client's own thread; once only. Any thread.
    void open();
    // Queue a message behind those already queued. A message sent while the
    // connection is not open is dropped and false is returned. Any thread.
    bool sendString(std::string text);
    bool sendData(std::string bytes);
    // Starts the closing handshake (code 1000) after the queued messages; the
    // delegate hears webSocketDidCloseWithCode when the peer answers. Before the
    // connection opened, the attempt is abandoned and reported as closed. Any thread.
    void close();

    // The connection's state, defined and used only by the .cpp.
    struct Connection;

private:
    std::unique_ptr<Connection> m_connection;
};

} // namespace vorel::platform
