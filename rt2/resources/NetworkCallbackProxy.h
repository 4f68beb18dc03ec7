// NetworkCallbackProxy: the callback every HttpTask of the network manager
// gets. It owns the caller's listener and carries transfer events from the
// transport's delegate queue to the caller: an asynchronous request's events
// are posted to the main-thread task list; a synchronous request's final
// outcome wakes its waiting caller, its progress events are dropped, and its
// listener hears the status and headers just before the outcome
// (SyncHeaderListener).
#pragma once

#include "rt2/resources/IUrlTaskCallback.h"
#include "rt2/resources/RequestListener.h"

#include <memory>

namespace vorel {

class Network;
class ResourceCache;

class NetworkCallbackProxy final : public IUrlTaskCallback {
public:
    // `network` and `cache` are borrowed: the manager outlives its tasks.
    NetworkCallbackProxy(bool async, Network& network, ResourceCache& cache, std::unique_ptr<RequestListener> listener);

    void onHeader(const std::string& json, int32_t status) override;
    void saveHeaders(const std::string& path, const HttpResponseHeader& headers, int32_t status) override;
    void onProgress(int64_t loaded, int64_t total) override;
    int64_t currentTime() override;
    void onComplete(int32_t result, HttpTask& task) override;

    bool isAsync() const { return m_async; }
    RequestListener& listener() { return *m_listener; }
    // Deletes the listener after its final call.
    void releaseListener() { m_listener.reset(); }

    // The task whose events this proxy carries. Set once, before the transfer
    // starts. REQUIRES: main thread.
    void setTask(HttpTask& task);

private:
    bool m_async { true };
    Network& m_network;
    ResourceCache& m_cache;
    std::unique_ptr<RequestListener> m_listener;
    HttpTask* m_task { nullptr };
};

} // namespace vorel
