// FsDownloadListener: hands the events of an fs.downloadFile transfer to the
// script's callback object: "onHeader"(json, status), "onProgress"(loaded,
// total), then "onSuccess"(local path, virtual path), "onError"(json) or
// "onAbort"(). The quiet form (fs.loadFileWithSrc) passes on no header or
// progress and turns a status other than 200 and an abort into "onError".
// The callback object is kept alive and pinned until the listener is deleted.
// REQUIRES: main thread only (as every RequestListener call).
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ScriptRef.h"
#include "rt2/resources/RequestListener.h"

#include <cstdint>
#include <string>

namespace vorel {

class FsDownloadListener final : public RequestListener {
public:
    // `virtualPath`: the game path the download fills.
    FsDownloadListener(CoreObject& callback, std::string virtualPath, bool quiet);

    void onSuccess(const RequestInfo& request, const std::string& localPath) override;
    void onData(const RequestInfo&, const uint8_t*, uint64_t, bool) override { }
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override;
    void onHeader(const std::string& json, int32_t status) override;
    void onProgress(int64_t loaded, int64_t total) override;
    void onAbort() override;

private:
    ScriptRef<CoreObject> m_callback;
    std::string m_virtualPath;
    uint32_t m_status { 0 };
    bool m_quiet;
};

} // namespace vorel
