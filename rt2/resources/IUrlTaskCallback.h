// IUrlTaskCallback: how a running HttpTask reports to the network manager. The
// transport calls the task, and the task calls this, on the transport's delegate
// queue; implementations hop to the caller's thread as they need.
#pragma once

#include <cstdint>
#include <string>

namespace vorel {

class HttpResponseHeader;
class HttpTask;

class IUrlTaskCallback {
public:
    virtual ~IUrlTaskCallback() = default;

    virtual void onHeader(const std::string& json, int32_t status) = 0;
    // The headers of a finished response to be kept beside the file at `path`.
    virtual void saveHeaders(const std::string& path, const HttpResponseHeader& headers, int32_t status) = 0;
    virtual void onProgress(int64_t loaded, int64_t total) = 0;
    // Seconds since the epoch, by the clock that judges the cache's freshness:
    // the time stamped on saved headers.
    virtual int64_t currentTime() = 0;
    // The transfer ended with `result` (HttpTask::Result). Called last: the
    // task may be deleted on another thread as soon as this is called.
    virtual void onComplete(int32_t result, HttpTask& task) = 0;
};

} // namespace vorel
