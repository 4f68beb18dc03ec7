// The network manager: submission, the local shortcut, synchronous waits and
// the final hand-over to the listener.
//
// A synchronous request never depends on the main-thread task list: its proxy
// wakes the caller directly from the delegate queue, and the caller runs the
// outcome (and any redirect's new transfer) itself, so a request made on the
// main thread cannot wait on work that only the main thread would run. A
// request that cannot start (before applyPreloadPath, after shutdown) fails at
// once instead of waiting forever.
//
// Two requests for one cache file at once make one download: the later one
// follows the running transfer and is settled with its outcome, instead of a
// second transfer writing the same "#temp" file
// (NetworkCacheTest.ConcurrentRequestsShareOneDownload).
#include "rt2/resources/Network.h"

#include "rt2/base/Assert.h"
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/Log.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/NetworkCallbackProxy.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vorel {

static NetworkCallbackProxy& proxyOf(HttpTask& task)
{
    return static_cast<NetworkCallbackProxy&>(task.callback());
}

Network::Network(NetworkEnvironment environment)
    : m_cache(std::move(environment.cache))
    , m_queue(std::make_unique<HttpTaskQueue>(std::move(environment.makeTransport)))
    , m_sendBoardLog(std::move(environment.sendBoardLog))
{
    const int timeout = RuntimeOptions::getInt("defaultTimeout", 0);
    m_defaultTimeout = timeout > 0 ? uint32_t(timeout) : 0;
    log(LogLevel::Debug, "Network defaultTimeout: %u", m_defaultTimeout);
    const long long maxResponse = std::atoll(RuntimeOptions::get("maxResponseSize").c_str());
    if (maxResponse > 0)
        m_maxResponseBytes = uint64_t(maxResponse);
    if (!m_cache) {
        std::string directory = environment.cacheDirectory.empty() ? FileUtils::getInstance().getWorkDirectory()
                                                                   : environment.cacheDirectory;
        m_cache = std::make_unique<ResourceCache>(
            environment.runtimeMode, std::move(directory), std::move(environment.clock));
    }
}

Network::~Network()
{
    shutdown();
    m_weakFactory.revokeAll();
    m_queue.reset();
    m_cache.reset();
}

void Network::applyPreloadPath()
{
    if (RuntimeOptions::has("preloadPath"))
        m_cache->setPreloadPath(RuntimeOptions::get("preloadPath"));
    m_queue->start();
}

int32_t Network::request(std::unique_ptr<RequestInfo> info, std::unique_ptr<RequestListener> listener)
{
    return submit(std::move(info), std::move(listener), true);
}

int32_t Network::requestSync(std::unique_ptr<RequestInfo> info, std::unique_ptr<RequestListener> listener)
{
    return submit(std::move(info), std::move(listener), false);
}

int32_t Network::submit(std::unique_ptr<RequestInfo> info, std::unique_ptr<RequestListener> listener, bool async)
{
    VOREL_ASSERT(info && listener && "a request needs its RequestInfo and a listener");
    if (!info->timeout)
        info->timeout = m_defaultTimeout;
    auto proxy = std::make_unique<NetworkCallbackProxy>(async, *this, *m_cache, std::move(listener));
    NetworkCallbackProxy& callback = *proxy;
    auto owned = std::make_unique<HttpTask>(std::move(info), std::move(proxy));
    HttpTask& task = *owned;
    task.setMaxResponseBytes(m_maxResponseBytes);
    callback.setTask(task);
    m_tasks.emplace(&task, std::move(owned));

    RequestInfo& request = task.request();
    request.url = m_cache->resolveUrl(request.url);

    if (request.savePath.empty() && isFileMethod(request.method)) {
        CacheRecord record;
        std::string location;
        if (m_cache->find(request.url, record, &location)) {
            task.addConditionalHeaders(*m_cache, record.path);
            if (record.code != CacheRecord::MustDownload) {
                int32_t result = HttpTask::Finished;
                if (record.code == CacheRecord::SavedRedirect) {
                    request.url = m_cache->resolveUrl(location);
                    result = HttpTask::Redirected;
                }
                if (async) {
                    postTaskStep(task, [this, result](HttpTask& task, RequestListener& listener) {
                        listener.onHeader(m_cache->getHeadersJson(task.request().url), 200);
                        onTaskComplete(result, task);
                    });
                    return -1;
                }
                waitForSync(task, onTaskComplete(result, task));
                return -1;
            }
        }
    }

    const int32_t id = task.id();
    const Next next = startOrFollow(task);
    if (async)
        return id;
    waitForSync(task, next);
    return -1;
}

// Before: the caller waited for as long as the transfer ran, and the
// transport's time-out only counts idle time, so a server sending a byte a
// second held the main thread indefinitely. Now the time-out bounds the whole
// request, redirects included: past it the transfer is aborted and the
// request ends as timed out. Pinned by NetworkTest.TricklingSyncRequestTimesOutInAll.
//
// A request served from a local file has already completed, and its task is
// deleted, when this is called: it must not be touched then (three
// synchronous requests of one local file read freed memory). Pinned by
// PageLocalRequestTest.SynchronousRequestsServedLocally.
void Network::waitForSync(HttpTask& task, Next next)
{
    if (next == Next::Done)
        return;
    const uint32_t timeout = task.request().timeout ? task.request().timeout : defaultSyncDeadlineMilliseconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    while (next != Next::Done) {
        int32_t result = HttpTask::Finished;
        if (next == Next::Transferring) {
            std::unique_lock lock(m_syncMutex);
            if (!m_syncDone.wait_until(lock, deadline, [&] { return !task.waiting(); })) {
                lock.unlock();
                if (task.transport())
                    task.transport()->transport().abort();
                lock.lock();
                m_syncDone.wait(lock, [&] { return !task.waiting(); });
                result = task.syncResult() == HttpTask::Aborted ? int32_t(HttpTask::TimedOut) : task.syncResult();
            } else {
                result = task.syncResult();
            }
        }
        next = onTaskComplete(result, task);
    }
}

Network::Next Network::startOrFollow(HttpTask& task)
{
    const RequestInfo& request = task.request();
    if (!request.savePath.empty() || !isFileMethod(request.method) || task.localPath().empty()) {
        startTransfer(task);
        return Next::Transferring;
    }
    auto running = m_transfersByPath.find(task.localPath());
    if (running != m_transfersByPath.end() && running->second != &task) {
        HttpTask& leader = *running->second;
        if (proxyOf(task).isAsync()) {
            m_followers[&leader].push_back(&task);
            return Next::Transferring;
        }
        // The caller blocks the main thread, so the leader's completion cannot
        // run before this returns: wait for its transfer itself instead. A
        // paused one goes on, as a new synchronous transfer would.
        m_queue->resume(leader);
        {
            std::unique_lock lock(m_syncMutex);
            m_syncDone.wait(lock, [&] { return !leader.waiting(); });
        }
        if (leader.syncResult() == HttpTask::Finished) {
            task.adoptResponse(leader);
            return Next::Adopted;
        }
    }
    m_transfersByPath[task.localPath()] = &task;
    startTransfer(task);
    return Next::Transferring;
}

void Network::startTransfer(HttpTask& task)
{
    {
        std::lock_guard lock(m_syncMutex);
        task.setWaiting(true);
    }
    if (m_queue->enqueue(task))
        return;
    log(LogLevel::Error, "Network: %s cannot start: the network is not running", task.request().url.c_str());
    task.failWithoutTransfer();
}

void Network::releasePath(HttpTask& task)
{
    auto running = m_transfersByPath.find(task.localPath());
    if (running != m_transfersByPath.end() && running->second == &task)
        m_transfersByPath.erase(running);
}

void Network::postTaskStep(HttpTask& task, TaskStep step)
{
    AsyncTaskPool::postToMainThread(
        [this, weak = m_weakFactory.weakPtr(), target = &task, serial = task.serial(), step = std::move(step)] {
            if (!weak.get())
                return;
            auto found = m_tasks.find(target);
            if (found == m_tasks.end() || found->second->serial() != serial)
                return;
            step(*target, proxyOf(*target).listener());
        });
}

void Network::wakeSyncWaiter(HttpTask& task)
{
    std::lock_guard lock(m_syncMutex);
    task.setWaiting(false);
    m_syncDone.notify_all();
}

Network::Next Network::onTaskComplete(int32_t result, HttpTask& task)
{
    RequestInfo& request = task.request();
    if (result == HttpTask::Redirected) {
        task.countRedirect();
        if (task.redirectCount() <= HttpTask::maxRedirects) {
            // Followers stay with the task: they want where it ends up.
            releasePath(task);
            CacheRecord record;
            if (request.savePath.empty() && isFileMethod(request.method) && m_cache->find(request.url, record, nullptr))
                task.addConditionalHeaders(*m_cache, record.path);
            return startOrFollow(task);
        }
        // A redirect loop or an endless chain ends like a failed transfer.
        log(LogLevel::Error, "Network: more than %d redirects, stopped at %s", HttpTask::maxRedirects,
            request.url.c_str());
        result = HttpTask::Failed;
    }

    // The task leaves the manager before the listener runs, so a listener
    // that submits, aborts or shuts down meanwhile finds a consistent state.
    auto found = m_tasks.find(&task);
    VOREL_ASSERT(found != m_tasks.end() && "completion of a task the manager does not own");
    std::unique_ptr<HttpTask> owned = std::move(found->second);
    m_tasks.erase(found);
    m_queue->finish(task);
    releasePath(task);
    std::vector<HttpTask*> followers;
    if (auto waiting = m_followers.find(&task); waiting != m_followers.end()) {
        followers = std::move(waiting->second);
        m_followers.erase(waiting);
    }

    RequestListener& listener = proxyOf(task).listener();
    const std::string json = ResourceCache::makeErrorJson(request.url, task.localPath(), task.status());
    switch (result) {
    case HttpTask::Finished:
        if (task.status() >= 400) {
            char message[2048];
            std::snprintf(message, sizeof message, "Network Error: %s Response Code: %ld", request.url.c_str(),
                long(task.status()));
            sendBoardLog(message);
        }
        if (isFileMethod(request.method)) {
            // An error page is delivered but never makes the file count as fresh.
            if (task.status() < 400)
                m_cache->markCached(request.url);
            listener.onSuccess(request, task.localPath());
        } else {
            listener.onData(request, task.body().data(), task.body().size(), request.binary);
        }
        break;
    case HttpTask::TimedOut:
        sendBoardLog("Network Timeout: " + request.url);
        listener.onTimeout(json);
        break;
    case HttpTask::Aborted:
        listener.onAbort();
        break;
    default: {
        char message[2048];
        std::snprintf(
            message, sizeof message, "Network Error: %s Response Code: %ld", request.url.c_str(), long(task.status()));
        sendBoardLog(message);
        listener.onError(json);
        break;
    }
    }
    proxyOf(task).releaseListener();
    settleFollowers(std::move(followers), result, task);
    return Next::Done;
}

void Network::settleFollowers(std::vector<HttpTask*> followers, int32_t result, HttpTask& leader)
{
    for (HttpTask* follower : followers) {
        // A listener called earlier in this loop may have shut the manager down.
        if (!m_tasks.contains(follower))
            continue;
        switch (result) {
        case HttpTask::Finished:
            follower->adoptResponse(leader);
            proxyOf(*follower).listener().onHeader(
                follower->responseHeaders().toJson(), follower->status() == 304 ? 200 : follower->status());
            onTaskComplete(HttpTask::Finished, *follower);
            break;
        case HttpTask::Aborted:
            // Only the leader's caller gave up: the others still want the file.
            startOrFollow(*follower);
            break;
        default:
            onTaskComplete(result, *follower);
            break;
        }
    }
}

void Network::sendBoardLog(const std::string& message)
{
    log(LogLevel::Warning, "%s", message.c_str());
    if (m_sendBoardLog)
        m_sendBoardLog(message, 2);
}

void Network::abortTask(int32_t id)
{
    HttpTask* task = HttpTask::fromId(id);
    if (!task || !m_tasks.contains(task))
        return;
    if (task->transport()) {
        task->transport()->transport().abort();
        return;
    }
    // A task waiting for another's download leaves it and ends on a later
    // tick, as an aborted transfer would.
    for (auto& [leader, followers] : m_followers) {
        auto found = std::find(followers.begin(), followers.end(), task);
        if (found == followers.end())
            continue;
        followers.erase(found);
        postTaskStep(*task, [this](HttpTask& task, RequestListener&) { onTaskComplete(HttpTask::Aborted, task); });
        return;
    }
}

void Network::pause()
{
    m_queue->pause();
}

void Network::resume()
{
    m_queue->resume();
}

void Network::shutdown()
{
    m_queue->stop();
    m_transfersByPath.clear();
    m_followers.clear();
    auto tasks = std::move(m_tasks);
    m_tasks.clear();
    tasks.clear();
    m_cache->reset();
}

} // namespace vorel
