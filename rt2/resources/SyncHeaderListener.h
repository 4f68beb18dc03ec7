// SyncHeaderListener: the listener of a synchronous request, in front of the
// caller's own. The caller is blocked while the transfer runs, so the header
// event the transfer reports on the delegate queue cannot reach it then; this
// listener hands the response's status and headers over on the caller's
// thread, just before the final onSuccess or onData, as an asynchronous
// request hears them. A response that came from no transfer of this request
// (a cached or local file, a 304 revalidation) gets the cache's saved headers
// and 200, as the asynchronous path gives them.
// REQUIRES: main thread only (as every RequestListener call).
#pragma once

#include "rt2/resources/RequestListener.h"

#include <memory>

namespace vorel {

class HttpTask;
class ResourceCache;

class SyncHeaderListener final : public RequestListener {
public:
    // `task` and `cache` are borrowed: the task outlives its listener's final
    // call, the cache the task.
    SyncHeaderListener(std::unique_ptr<RequestListener> listener, const HttpTask& task, const ResourceCache& cache);

    void onSuccess(const RequestInfo& request, const std::string& localPath) override;
    void onData(const RequestInfo& request, const uint8_t* bytes, uint64_t size, bool binary) override;
    void onError(const std::string& json) override { m_listener->onError(json); }
    void onTimeout(const std::string& json) override { m_listener->onTimeout(json); }
    void onHeader(const std::string& json, int32_t status) override { m_listener->onHeader(json, status); }
    void onProgress(int64_t loaded, int64_t total) override { m_listener->onProgress(loaded, total); }
    void onAbort() override { m_listener->onAbort(); }

private:
    void reportHeaders(const RequestInfo& request);

    std::unique_ptr<RequestListener> m_listener;
    const HttpTask& m_task;
    const ResourceCache& m_cache;
};

} // namespace vorel
