// vorel::WebSocketListener: the part of a WebSocket connection that the main
// thread and the client's queue share. The client's events enter here on the
// queue and leave as steps on the main-thread task list; a step reaches the
// owning vorel::WebSocket only if it still holds on when the step runs.
//
// Lifetime: counted, 1 at creation (the owner's reference). The client object
// holds one more while connected, and every posted step one while it waits;
// the last release, on either thread, deletes the listener.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace vorel {

class WebSocket;

class WebSocketListener {
public:
    virtual ~WebSocketListener();
    WebSocketListener(const WebSocketListener&) = delete;
    WebSocketListener& operator=(const WebSocketListener&) = delete;

    // Event entry points, called on the client's queue. Each posts a step
    // carrying a copy of its data when an owner is set. The close event also
    // hands over the reference of the client object, released once the step
    // has run (at once when there is no owner).
    void onOpen();
    void onMessage(std::string text);
    void onMessage(const uint8_t* bytes, size_t length);
    void onError(std::string text);
    void onClose(int32_t code, std::string reason);

    // Any thread.
    void retain() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release();
    int32_t refCount() const { return m_refs.load(); }

    // The owner, or null once it let go. Any thread.
    WebSocket* owner();
    // The owner lets go; no step reaches it afterwards. Main thread.
    void clearOwner();

protected:
    // `owner` is the connection's script object, which clears itself here
    // before it goes. Main thread.
    explicit WebSocketListener(WebSocket* owner);

private:
    template <typename Step> void post(Step step);

    WebSocket* m_owner; // guarded by m_mutex
    std::mutex m_mutex;
    std::atomic<int32_t> m_refs { 1 };
};

} // namespace vorel
