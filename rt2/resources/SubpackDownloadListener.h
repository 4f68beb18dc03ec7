// SubpackDownloadListener: hands the events of an fs.downloadSubpack transfer
// to the script's callback object: "onProgress"(loaded, total), then
// "onSuccess"(local path) after a status-200 download, else "onError"(json).
// The callback object is kept alive and pinned until the listener is deleted.
// REQUIRES: main thread only (as every RequestListener call).
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ScriptRef.h"
#include "rt2/resources/RequestListener.h"

#include <cstdint>
#include <string>

namespace vorel {

class SubpackDownloadListener final : public RequestListener {
public:
    explicit SubpackDownloadListener(CoreObject& callback);

    void onSuccess(const RequestInfo& request, const std::string& localPath) override;
    void onData(const RequestInfo&, const uint8_t*, uint64_t, bool) override { }
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override;
    void onHeader(const std::string&, int32_t status) override { m_status = uint32_t(status); }
    void onProgress(int64_t loaded, int64_t total) override;
    void onAbort() override { }

private:
    ScriptRef<CoreObject> m_callback;
    uint32_t m_status { 0 };
};

} // namespace vorel
