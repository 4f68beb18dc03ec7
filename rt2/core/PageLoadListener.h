// PageLoadListener: the listener of one page script download. It hands the
// outcome to the document's completion: loaded for a 200 answer, failed (with
// "@onError" to the host) for any other status or a network error, timed out
// for a time-out, failed for an abort (so the parse never waits for good).
// The runtime state does not change.
// REQUIRES: main thread only (the network manager calls it inside a tick).
#pragma once

#include "rt2/resources/RequestListener.h"

#include <memory>

namespace vorel {

class ScriptLoadCompletion;

class PageLoadListener final : public RequestListener {
public:
    explicit PageLoadListener(std::unique_ptr<ScriptLoadCompletion> completion);
    ~PageLoadListener() override;

    void onSuccess(const RequestInfo& request, const std::string& localPath) override;
    void onData(const RequestInfo&, const uint8_t*, uint64_t, bool) override { }
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override;
    void onHeader(const std::string&, int32_t status) override { m_status = status; }
    void onProgress(int64_t, int64_t) override { }
    void onAbort() override;

private:
    std::unique_ptr<ScriptLoadCompletion> m_completion;
    int32_t m_status { 0 };
};

} // namespace vorel
