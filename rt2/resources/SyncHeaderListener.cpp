/*
 * Wraps another listener and inserts a header event before each forwarded success or data call;
 * the other events pass through unchanged.
 */
#include "rt2/resources/SyncHeaderListener.h"

#include "rt2/base/MainThread.h"
#include "rt2/resources/HttpTask.h"
#include "rt2/resources/RequestInfo.h"
#include "rt2/resources/ResourceCache.h"

namespace vorel {

SyncHeaderListener::SyncHeaderListener(
    std::unique_ptr<RequestListener> listener, const HttpTask& task, const ResourceCache& cache)
    : m_listener(std::move(listener))
    , m_task(task)
    , m_cache(cache)
{
    VOREL_ASSERT_MAIN_THREAD();
}

void SyncHeaderListener::reportHeaders(const RequestInfo& request)
{
    const int32_t status = m_task.status();
    // A 304 becomes 200 because the caller gets the saved content as a normal answer; a 404 stays
    // 404 and carries the task's own headers.
    if (status == 0 || status == 304)
        m_listener->onHeader(m_cache.getHeadersJson(request.url), 200);
    else
        m_listener->onHeader(m_task.responseHeaders().toJson(), status);
}

void SyncHeaderListener::onSuccess(const RequestInfo& request, const std::string& localPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Headers go first because the wrapped listener may need the status to judge the result, as
    // SubpackDownloadListener does with its test for 200.
    reportHeaders(request);
    m_listener->onSuccess(request, localPath);
}

void SyncHeaderListener::onData(const RequestInfo& request, const uint8_t* bytes, uint64_t size, bool binary)
{
    VOREL_ASSERT_MAIN_THREAD();
    reportHeaders(request);
    m_listener->onData(request, bytes, size, binary);
}

} // namespace vorel
