// The client object keeps a weak list of every live instance so that a
// stopping context can end its connections before it destroys the delegate
// queue they report on: our dispatch queues are not reference-counted, and a
// client still closing would otherwise post to a queue that is gone.
#include "rt2/iOS/VorelWebSocketIOS.h"

#include "rt2/iOS/WebSocket.h"
#include "rt2/iOS/WebSocketImpl.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vorel {

namespace {

std::mutex s_liveMutex;
std::vector<std::weak_ptr<VorelWebSocketIOS>> s_live; // guarded by s_liveMutex

} // namespace

std::shared_ptr<VorelWebSocketIOS> VorelWebSocketIOS::initWithUrlWithWsAndQueue(
    const std::string& url, WebSocketImpl* impl, DispatchQueue& queue, platform::WebSocketConfiguration configuration)
{
    std::shared_ptr<VorelWebSocketIOS> object(new VorelWebSocketIOS(impl, queue));
    object->m_websocket = std::make_unique<platform::WebSocketClient>(url, std::move(configuration));
    object->m_websocket->setDelegate(object);
    object->m_websocket->setDelegateDispatchQueue(&queue);
    std::lock_guard lock(s_liveMutex);
    std::erase_if(s_live, [](const auto& weak) { return weak.expired(); });
    s_live.push_back(object);
    return object;
}

VorelWebSocketIOS::VorelWebSocketIOS(WebSocketImpl* impl, DispatchQueue& queue)
    : m_wsImpl(impl)
    , m_queue(queue)
{
    impl->retain();
}

VorelWebSocketIOS::~VorelWebSocketIOS() = default;

void VorelWebSocketIOS::open()
{
    std::lock_guard lock(m_mutex);
    if (m_websocket)
        m_websocket->open();
}

void VorelWebSocketIOS::close()
{
    std::lock_guard lock(m_mutex);
    if (m_websocket)
        m_websocket->close();
}

void VorelWebSocketIOS::sendMessage(std::string text)
{
    std::lock_guard lock(m_mutex);
    if (m_websocket)
        (void)m_websocket->sendString(std::move(text));
}

void VorelWebSocketIOS::sendData(std::string bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_websocket)
        (void)m_websocket->sendData(std::move(bytes));
}

void VorelWebSocketIOS::cancelAllOnQueue(DispatchQueue& queue)
{
    std::vector<std::shared_ptr<VorelWebSocketIOS>> ending;
    {
        std::lock_guard lock(s_liveMutex);
        for (const auto& weak : s_live) {
            if (auto object = weak.lock(); object && &object->m_queue == &queue)
                ending.push_back(std::move(object));
        }
    }
    for (const auto& object : ending) {
        if (WebSocketImpl* impl = object->finish())
            impl->onClose(WebSocket::abnormalClosure, "");
    }
}

WebSocketImpl* VorelWebSocketIOS::finish()
{
    std::unique_ptr<platform::WebSocketClient> client;
    WebSocketImpl* impl;
    {
        std::lock_guard lock(m_mutex);
        client = std::move(m_websocket);
        impl = std::exchange(m_wsImpl, nullptr);
    }
    if (client)
        client->setDelegate({});
    // Destroying the client stops its thread; it is never this thread.
    client.reset();
    return impl;
}

void VorelWebSocketIOS::webSocketDidOpen()
{
    std::lock_guard lock(m_mutex);
    if (m_wsImpl)
        m_wsImpl->onOpen();
}

void VorelWebSocketIOS::webSocketDidReceiveMessageWithString(std::string text)
{
    std::lock_guard lock(m_mutex);
    if (m_wsImpl)
        m_wsImpl->onMessage(std::move(text));
}

void VorelWebSocketIOS::webSocketDidReceiveMessageWithData(std::string bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_wsImpl)
        m_wsImpl->onMessage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void VorelWebSocketIOS::webSocketDidFailWithError(const std::string& description)
{
    // The client's delivery holds this object for the call; finish() may
    // release the impl, whose destructor releases its hold on us.
    if (WebSocketImpl* impl = finish()) {
        impl->onError(description);
        impl->onClose(WebSocket::abnormalClosure, "");
    }
}

void VorelWebSocketIOS::webSocketDidCloseWithCode(int32_t code, const std::string& reason)
{
    if (WebSocketImpl* impl = finish())
        impl->onClose(code, reason);
}

} // namespace vorel
