// FsUploadListener: hands the events of an fs.uploadFile transfer to the
// script's callback object: "onHeader"(json), "onProgress"(loaded, total),
// then "onSuccess"(the response body: an ArrayBuffer when binary, else text),
// "onError"(json) or "onAbort"().
// The callback object is kept alive and pinned until the listener is deleted.
// REQUIRES: main thread only (as every RequestListener call).
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ScriptRef.h"
#include "rt2/resources/RequestListener.h"

#include <cstdint>
#include <string>

namespace vorel {

class FsUploadListener final : public RequestListener {
public:
    explicit FsUploadListener(CoreObject& callback);

    void onSuccess(const RequestInfo&, const std::string&) override { }
    void onData(const RequestInfo& request, const uint8_t* bytes, uint64_t size, bool binary) override;
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override;
    void onHeader(const std::string& json, int32_t status) override;
    void onProgress(int64_t loaded, int64_t total) override;
    void onAbort() override;

private:
    ScriptRef<CoreObject> m_callback;
};

} // namespace vorel
