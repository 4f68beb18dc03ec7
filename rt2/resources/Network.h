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

#include "rt2/base/WeakPtr.h"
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
#include <vector>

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
    // Wall-clock seconds for the cache the manager makes (freshness, saved
    // header times); empty: the system clock.
    ResourceCache::EpochClock clock;
};

class Network {
public:
    static constexpr uint64_t defaultMaxResponseSize = uint64_t(512) << 20;
    // How long a synchronous request may take in all when neither it nor
    // "defaultTimeout" names a time-out (the transport's idle default).
    static constexpr uint32_t defaultSyncDeadlineMilliseconds = 60000;

    // Reads the options "defaultTimeout" (milliseconds) and
    // "maxResponseSize" (bytes one response may bring; defaultMaxResponseSize
    // when absent, 0 or negative). The queue is not started until
    // applyPreloadPath().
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
    // What became of a task after a completion or a start.
    enum class Next {
        Done, // the listener had its final call; the task is gone
        Transferring, // a transfer of its own runs, or it follows another task's
        Adopted, // (synchronous only) another task's transfer into the same file ended well: complete as Finished
    };

    int32_t submit(std::unique_ptr<RequestInfo> info, std::unique_ptr<RequestListener> listener, bool async);
    // Waits for a synchronous task until its listener had the final call.
    // With `next` Done the task is already gone and is not touched.
    void waitForSync(HttpTask& task, Next next);
    // Starts the task's transfer, unless another task is already downloading
    // into the same cache file: an asynchronous task then follows it and is
    // settled with its outcome; a synchronous one waits for that transfer to
    // end and adopts it, or starts its own when it did not end well.
    Next startOrFollow(HttpTask& task);
    // Starts a transfer; a task that cannot start ends as failed.
    void startTransfer(HttpTask& task);
    // Forgets that `task` downloads into its local path.
    void releasePath(HttpTask& task);
    // Settles the tasks that followed `leader` once it completed with `result`.
    void settleFollowers(std::vector<HttpTask*> followers, int32_t result, HttpTask& leader);
    // Runs `step` on the main thread unless the task is gone by then. Any thread.
    void postTaskStep(HttpTask& task, TaskStep step);
    // Wakes the caller waiting on a synchronous task. Any thread.
    void wakeSyncWaiter(HttpTask& task);
    // Hands an outcome to the listener and deletes the task, or starts the
    // transfer again after a redirect.
    Next onTaskComplete(int32_t result, HttpTask& task);
    void sendBoardLog(const std::string& message);

    std::unique_ptr<ResourceCache> m_cache;
    std::unique_ptr<HttpTaskQueue> m_queue;
    std::condition_variable m_syncDone;
    std::mutex m_syncMutex;
    uint32_t m_defaultTimeout { 0 };
    uint64_t m_maxResponseBytes { defaultMaxResponseSize };
    std::function<void(const std::string&, int32_t)> m_sendBoardLog;
    // Every live task, served locally or transferring. Main thread only.
    std::map<HttpTask*, std::unique_ptr<HttpTask>> m_tasks;
    // The task downloading into each cache file, so that two requests for one
    // resource make one download; and the asynchronous tasks waiting for each
    // such download. Main thread only.
    std::map<std::string, HttpTask*> m_transfersByPath;
    std::map<HttpTask*, std::vector<HttpTask*>> m_followers;
    // Expires with the manager, so that late steps see it is gone.
    WeakPtrFactory<Network> m_weakFactory { *this };
};

} // namespace vorel
