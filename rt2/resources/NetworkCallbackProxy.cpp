// Transfer events on their way to the listener. Steps posted to the main
// thread go through Network::postTaskStep, which drops them when the task was
// deleted meanwhile (shutdown), so a late step never reaches a dead listener.
#include "rt2/resources/NetworkCallbackProxy.h"

#include "rt2/base/MainThread.h"
#include "rt2/resources/HttpTask.h"
#include "rt2/resources/Network.h"
#include "rt2/resources/ResourceCache.h"
#include "rt2/resources/SyncHeaderListener.h"

namespace vorel {

NetworkCallbackProxy::NetworkCallbackProxy(
    bool async, Network& network, ResourceCache& cache, std::unique_ptr<RequestListener> listener)
    : m_async(async)
    , m_network(network)
    , m_cache(cache)
    , m_listener(std::move(listener))
{
}

void NetworkCallbackProxy::setTask(HttpTask& task)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_task = &task;
    if (!m_async)
        m_listener = std::make_unique<SyncHeaderListener>(std::move(m_listener), task, m_cache);
}

void NetworkCallbackProxy::onHeader(const std::string& json, int32_t status)
{
    if (!m_async || !m_task)
        return;
    m_network.postTaskStep(
        *m_task, [json, status](HttpTask&, RequestListener& listener) { listener.onHeader(json, status); });
}

void NetworkCallbackProxy::saveHeaders(const std::string& path, const HttpResponseHeader& headers, int32_t status)
{
    m_cache.saveHeaders(path, headers, status);
}

void NetworkCallbackProxy::onProgress(int64_t loaded, int64_t total)
{
    if (!m_async || !m_task)
        return;
    m_network.postTaskStep(
        *m_task, [loaded, total](HttpTask&, RequestListener& listener) { listener.onProgress(loaded, total); });
}

int64_t NetworkCallbackProxy::currentTime()
{
    return m_cache.now();
}

void NetworkCallbackProxy::onComplete(int32_t result, HttpTask& task)
{
    // Every transfer's end wakes the waiters: a synchronous request waits for
    // its own, or for the one it shares with an asynchronous request.
    m_network.wakeSyncWaiter(task);
    if (!m_async)
        return;
    m_network.postTaskStep(task,
        [network = &m_network, result](HttpTask& task, RequestListener&) { network->onTaskComplete(result, task); });
}

} // namespace vorel
