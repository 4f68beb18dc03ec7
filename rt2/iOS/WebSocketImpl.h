// WebSocketImpl: a vorel::WebSocketListener that owns the platform client
// object (VorelWebSocketIOS) of its connection. Created by vorel::WebSocket on
// its first open(); deleted on the last release (WebSocketListener), which
// destroys and releases the client object.
#pragma once

#include "rt2/iOS/WebSocketListener.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class VorelWebSocketIOS;

class WebSocketImpl final : public WebSocketListener {
public:
    explicit WebSocketImpl(WebSocket* owner);
    ~WebSocketImpl() override;

    // Opens a client for `url` (percent-escaped as UTF-8) with its events on
    // the live context's "com.vorel.jsthread" queue. Nothing when a client
    // exists already or there is no live context. `protocols` is not used.
    // REQUIRES: main thread.
    void connect(const std::string& url, const std::string& protocols);
    // Forwarded to the client object when there is one. Main thread.
    void close();
    void sendText(const std::string& text);
    void sendBinary(const uint8_t* bytes, size_t length);

    const std::shared_ptr<VorelWebSocketIOS>& client() const { return m_client; }

private:
    std::shared_ptr<VorelWebSocketIOS> m_client;
};

} // namespace vorel
