// TSQZamNetTool: the platform API client for form posts with a JSON reply.
// The parameters go as "application/x-www-form-urlencoded" fields in key
// order, every key and value percent-encoded (so "&" or "=" in a value stay
// data); GET requests carry them as the query. A reply counts only when the
// transfer succeeded with a 2xx status and the body is JSON with a value
// whose texts fit cleanPlatformReply (which mends their UTF-8); anything else
// reaches the failure callback.
// REQUIRES: the SDK's run-loop thread.
#pragma once

#include "platform/urlsession/CompletionSession.h"
#include "plsdk/core/PlatformReply.h"
#include "rt2/base/Json.h"

#include <memory>
#include <string>
#include <string_view>

namespace vorel {

class PLSdkContext;

class TSQZamNetTool {
public:
    static constexpr size_t maxReplyBytes = 16 << 20;
    enum Method : int { Post = 0, Get = 1 };

    // The context's shared client, made on first use.
    static TSQZamNetTool& sharedTool();

    // Use sharedTool(); `context` must outlive the client.
    explicit TSQZamNetTool(PLSdkContext& context);
    TSQZamNetTool(const TSQZamNetTool&) = delete;
    TSQZamNetTool& operator=(const TSQZamNetTool&) = delete;

    // A form post of `parameters` to the base URL followed by `path`.
    void PostWithURLStringParametersSuccessFailure(
        std::string_view path, const JsonValue& parameters, PlatformSuccess success, PlatformFailure failure);
    // `parameters` to `url` by `method` (Post or Get); any other method sends
    // nothing and calls neither callback.
    void requestWithURLStringParametersMethodSuccessFailure(std::string_view url, const JsonValue& parameters,
        int method, PlatformSuccess success, PlatformFailure failure);

    // The form text of `parameters` (an object; scalars as their text, null
    // as "", arrays and objects as compact JSON), fields in key order.
    static std::string formText(const JsonValue& parameters);

    // Requests sent whose callback has not run yet. Any thread.
    size_t requestsInFlight() const { return m_session->tasksInFlight(); }

private:
    PLSdkContext& m_context;
    std::unique_ptr<platform::CompletionSession> m_session;
};

} // namespace vorel
