// NativeRequestListener: hands the outcome of a script's request to the
// script's request object, by calling its handler methods "onSuccess",
// "onError", "onTimeout", "onHeader" and "onAbort". Progress is not passed on.
// The request object is kept alive and pinned until the listener is deleted.
// REQUIRES: main thread only (as every RequestListener call).
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptRef.h"
#include "rt2/resources/RequestListener.h"

#include <string>

namespace vorel {

class NativeRequestListener final : public RequestListener {
public:
    // REQUIRES: `target` is not null.
    NativeRequestListener(std::string url, const ObjectRef<CoreObject>& target);

    // "onSuccess"(request URL, local path).
    void onSuccess(const RequestInfo& request, const std::string& localPath) override;
    // "onSuccess"(request URL, an ArrayBuffer of the bytes when `binary`, else
    // the bytes as a string).
    void onData(const RequestInfo& request, const uint8_t* bytes, uint64_t size, bool binary) override;
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override;
    void onHeader(const std::string& json, int32_t status) override;
    void onProgress(int64_t, int64_t) override { }
    void onAbort() override;

    const std::string& url() const { return m_url; }

private:
    std::string m_url; // as the script gave it
    ScriptRef<CoreObject> m_target;
};

} // namespace vorel
