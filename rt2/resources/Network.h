// Network: the runtime's one entry point for HTTP. For each request it decides
// whether the resource can be served from a local file (through the resource
// cache) or must be transferred (through the transport), runs the transfer,
// and reports the outcome to the caller's RequestListener: for an asynchronous
// request on a later tick of the main thread, for a synchronous one before the
// submission returns.
//
// Threads: everything public is called on the main thread (a synchronous
// request blocks its caller until the final outcome, redirects included).
// Transfers run on the transport's delegate queue.
#pragma once

#include "rt2/resources/HttpTask.h"
#include "rt2/resources/HttpTaskQueue.h"
#include "rt2/resources/HttpTransport.h"
#include "rt2/resources/RequestInfo.h"
#include "rt2/resources/RequestListener.h"
#include "rt2/resources/ResourceCache.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vorel {

// What the manager takes from the runtime context that owns it.
struct NetworkEnvironment {
    // The context's runtime mode ("runtime.mode"), handed to the cache.
    int32_t runtimeMode { 0 };
    // Where the cache keeps its files; empty: the file system's work directory.
    std::string cacheDirectory;
    // Makes the platform transport of one transfer.
    HttpTransportFactory makeTransport;
    // The FPS board's log (message, type); network errors go there as type 2.
    std::function<void(const std::string& message, int32_t type)> sendBoardLog;
    // A cache to use instead of the one the manager makes.
    std::unique_ptr<ResourceCache> cache;
};

class Network {
public:
    // Reads the option "defaultTimeout" (milliseconds). The queue is not
    // started until applyPreloadPath().
    explicit Network(NetworkEnvironment environment);
    // Shuts down when that was not done, then deletes the queue and the cache.
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Gives the option "preloadPath" to the cache and starts the queue.
    void applyPreloadPath();
    // Asynchronous request. Returns the task id while a transfer runs, -1
    // when the request is served from a local file; either way the listener
    // hears the outcome on a later drain of the main-thread task list.
    int32_t request(std::unique_ptr<RequestInfo> info, std::unique_ptr<RequestListener> listener);
    // Synchronous request: the listener has had its final call when this
    // returns. Always -1.
    int32_t requestSync(std::unique_ptr<RequestInfo> info, std::unique_ptr<RequestListener> listener);
    // Aborts the running transfer of the live task `id`; its listener then
    // hears onAbort. Other ids are ignored.
    void abortTask(int32_t id);
    // Pause and resume every running transfer (the player's pause and resume).
    void pause();
    void resume();
    // Cancels and deletes every task without listener calls and resets the
    // cache. Requests made afterwards fail.
    void shutdown();

    ResourceCache& getResourceCache() { return *m_cache; }
    uint32_t defaultTimeout() const { return m_defaultTimeout; }

private:
    friend class NetworkCallbackProxy;
    using TaskStep = std::function<void(HttpTask&, RequestListener&)>;

    int32_t submit(std::unique_ptr<RequestInfo> info, std::unique_ptr<RequestListener> listener, bool async);
    // Starts a transfer; a task that cannot start ends as failed.
    void startTransfer(HttpTask& task);
    // Runs `step` on the main thread unless the task is gone by then. Any thread.
    void postTaskStep(HttpTask& task, TaskStep step);
    // Wakes the caller waiting on a synchronous task. Any thread.
    void wakeSyncWaiter(HttpTask& task);
    // Hands an outcome to the listener and deletes the task, or starts the
    // transfer again after a redirect. Returns true in that last case.
    bool onTaskComplete(int32_t result, HttpTask& task);
    void sendBoardLog(const std::string& message);

    std::unique_ptr<ResourceCache> m_cache;
    std::unique_ptr<HttpTaskQueue> m_queue;
    std::condition_variable m_syncDone;
    std::mutex m_syncMutex;
    uint32_t m_defaultTimeout { 0 };
    std::function<void(const std::string&, int32_t)> m_sendBoardLog;
    // Every live task, served locally or transferring. Main thread only.
    std::map<HttpTask*, std::unique_ptr<HttpTask>> m_tasks;
    // Expires with the manager, so that late steps see it is gone.
    std::shared_ptr<int> m_alive { std::make_shared<int>(0) };
};

} // namespace vorel
