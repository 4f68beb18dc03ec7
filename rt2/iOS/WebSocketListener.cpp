// The hand-over from the client's queue to the main thread. Steps are posted
// outside the mutex: without a task pool a step is destroyed inside the post,
// and its release must not run under the lock of the object it may delete.
#include "rt2/iOS/WebSocketListener.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/iOS/WebSocket.h"

#include <utility>

namespace vorel {

namespace {

// One counted reference to a listener, for the steps that carry it.
class ListenerHold {
public:
    // Takes a new reference.
    explicit ListenerHold(WebSocketListener* listener)
        : m_listener(listener)
    {
        m_listener->retain();
    }
    // Takes over a reference the caller already holds.
    ListenerHold(AdoptTag, WebSocketListener* listener)
        : m_listener(listener)
    {
    }
    ListenerHold(const ListenerHold& other)
        : ListenerHold(other.m_listener)
    {
    }
    ListenerHold(ListenerHold&& other) noexcept
        : m_listener(std::exchange(other.m_listener, nullptr))
    {
    }
    ListenerHold& operator=(const ListenerHold&) = delete;
    ~ListenerHold()
    {
        if (m_listener)
            m_listener->release();
    }
    WebSocketListener* operator->() const { return m_listener; }

private:
    WebSocketListener* m_listener;
};

} // namespace

WebSocketListener::WebSocketListener(WebSocket* owner)
    : m_owner(owner)
{
}

WebSocketListener::~WebSocketListener() = default;

void WebSocketListener::release()
{
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

WebSocket* WebSocketListener::owner()
{
    std::lock_guard lock(m_mutex);
    return m_owner;
}

void WebSocketListener::clearOwner()
{
    std::lock_guard lock(m_mutex);
    m_owner = nullptr;
}

template <typename Step> void WebSocketListener::post(Step step)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_owner)
            return;
    }
    AsyncTaskPool::postToMainThread([hold = ListenerHold(this), step = std::move(step)]() mutable {
        // The socket may be collected by a handler's allocations: hold it.
        if (ObjectRef<WebSocket> socket { hold->owner() })
            step(*socket);
    });
}

void WebSocketListener::onOpen()
{
    post([](WebSocket& socket) { socket.didOpen(); });
}

void WebSocketListener::onMessage(std::string text)
{
    post([text = std::move(text)](WebSocket& socket) { socket.didReceiveMessage(text); });
}

void WebSocketListener::onMessage(const uint8_t* bytes, size_t length)
{
    std::string copy(reinterpret_cast<const char*>(bytes), length);
    post([bytes = std::move(copy)](WebSocket& socket) { socket.didReceiveData(bytes); });
}

void WebSocketListener::onError(std::string text)
{
    post([text = std::move(text)](WebSocket& socket) { socket.didFail(text); });
}

// Before, the code and the reason were dropped here, so a page never heard
// why its server closed. Pinned by
// PageWebSocketTest.CloseReachesOnCloseAndListenersWithItsCodeThenTheListenersGo.
void WebSocketListener::onClose(int32_t code, std::string reason)
{
    ListenerHold clientReference(Adopt, this);
    {
        std::lock_guard lock(m_mutex);
        if (!m_owner)
            return; // the client's reference goes with clientReference, outside the lock
    }
    AsyncTaskPool::postToMainThread(
        [hold = ListenerHold(this), clientReference = std::move(clientReference), code, reason = std::move(reason)] {
            if (ObjectRef<WebSocket> socket { hold->owner() })
                socket->didClose(code, reason);
            hold->clearOwner();
        });
}

} // namespace vorel
