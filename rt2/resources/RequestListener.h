// RequestListener: how a caller of the network manager hears about its request.
// Every call arrives on the main thread (for a synchronous request, on the
// thread that made it, before the submission returns). A listener gets at most
// one onHeader per transfer and exactly one final call (onSuccess, onData,
// onError, onTimeout or onAbort), after which the manager deletes it; a request
// cancelled by the manager's shutdown gets no final call.
#pragma once

#include <cstdint>
#include <string>

namespace vorel {

struct RequestInfo;

class RequestListener {
public:
    virtual ~RequestListener() = default;

    // The resource is at `localPath` (the file methods). `request` and the
    // path are valid for the call only.
    virtual void onSuccess(const RequestInfo& request, const std::string& localPath) = 0;
    // The in-memory response body (every other method); `bytes` is valid for
    // the call only and may be null when `size` is 0.
    virtual void onData(const RequestInfo& request, const uint8_t* bytes, uint64_t size, bool binary) = 0;
    // The transfer failed; `json` is {"url":...,"path":...,"code":...}.
    virtual void onError(const std::string& json) = 0;
    // The transfer timed out; `json` as for onError.
    virtual void onTimeout(const std::string& json) = 0;
    // The response headers as a JSON object text, with the HTTP status.
    virtual void onHeader(const std::string& json, int32_t status) = 0;
    // Body bytes written so far and the expected total.
    virtual void onProgress(int64_t loaded, int64_t total) = 0;
    virtual void onAbort() = 0;
};

} // namespace vorel
