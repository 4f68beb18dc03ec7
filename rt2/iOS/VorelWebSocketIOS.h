// VorelWebSocketIOS: the platform client object of one connection. It owns the
// platform WebSocket client, is its delegate, and turns the client's events
// into calls of the WebSocketImpl's entry points on the delegate queue. It
// holds one reference to the impl from creation until the connection ends
// (failed or closed), when the reference travels with the close event.
//
// Any thread: the client's events arrive on the delegate queue while the main
// thread sends and closes; a mutex guards the impl and the client.
#pragma once

#include "platform/websocket/WebSocketClient.h"

#include <memory>
#include <mutex>
#include <string>

namespace vorel {

class DispatchQueue;
class WebSocketImpl;

class VorelWebSocketIOS final : public platform::WebSocketClientDelegate,
                                public std::enable_shared_from_this<VorelWebSocketIOS> {
public:
    // Makes the client for `url` with this object as its delegate and `queue`
    // as its delegate queue, and takes one reference to `impl`.
    // REQUIRES: `queue` outlives the object, or cancelAllOnQueue(queue) runs
    // before it goes.
    static std::shared_ptr<VorelWebSocketIOS> initWithUrlWithWsAndQueue(const std::string& url, WebSocketImpl* impl,
        DispatchQueue& queue, platform::WebSocketConfiguration configuration = {});
    ~VorelWebSocketIOS() override;

    // Forwarded to the client while there is one; send errors are ignored.
    void open();
    void close();
    void destroy() { close(); }
    void sendMessage(std::string text);
    void sendData(std::string bytes);

    // Ends at once every connection whose events go to `queue`, as closed
    // with code 1006: for a context that stops while sockets are still open,
    // before it destroys the queue. Main thread.
    static void cancelAllOnQueue(DispatchQueue& queue);

    // The client's events (on the delegate queue).
    void webSocketDidOpen() override;
    void webSocketDidReceiveMessageWithString(std::string text) override;
    void webSocketDidReceiveMessageWithData(std::string bytes) override;
    void webSocketDidFailWithError(const std::string& description) override;
    void webSocketDidCloseWithCode(int32_t code, const std::string& reason) override;

private:
    VorelWebSocketIOS(WebSocketImpl* impl, DispatchQueue& queue);
    // Detaches from the client and drops it, and gives up the impl; null when
    // the connection had ended already.
    WebSocketImpl* finish();

    std::mutex m_mutex;
    WebSocketImpl* m_wsImpl; // one reference, until the connection ends
    std::unique_ptr<platform::WebSocketClient> m_websocket;
    DispatchQueue& m_queue;
};

} // namespace vorel
