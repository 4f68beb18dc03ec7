// NetWorkManager: the platform API client for scrambled requests. The
// parameters go as a DecodeGzipBase64 body ("Content-Type: text/html") with
// the settings' idle time-out and total deadline; the reply is decoded the
// same way. A reply counts
// only when the transfer succeeded with a 2xx status and the body decodes to
// a value whose texts fit cleanPlatformReply (which mends their UTF-8):
// anything else (a time-out, an error status, a body that does not decode, a
// text too long) reaches the failure callback, never success with nothing.
// REQUIRES: the SDK's run-loop thread.
#pragma once

#include "platform/urlsession/CompletionSession.h"
#include "plsdk/core/PlatformReply.h"
#include "rt2/base/Json.h"

#include <memory>
#include <string_view>

namespace vorel {

class PLSdkContext;

class NetWorkManager {
public:
    // The bound on a reply body.
    static constexpr size_t maxReplyBytes = 16 << 20;

    // The context's shared client, made on first use.
    static NetWorkManager& sharedInstance();

    // Use sharedInstance(); `context` must outlive the client.
    explicit NetWorkManager(PLSdkContext& context);
    NetWorkManager(const NetWorkManager&) = delete;
    NetWorkManager& operator=(const NetWorkManager&) = delete;

    // Posts `parameters` to the base URL followed by `path`.
    void PostCouponURLParametersSuccessFailure(
        std::string_view path, const JsonValue& parameters, PlatformSuccess success, PlatformFailure failure);
    // Posts `parameters` to `url`.
    void POSTParametersSuccessFailure(
        std::string_view url, const JsonValue& parameters, PlatformSuccess success, PlatformFailure failure);

    // Requests sent whose callback has not run yet. Any thread.
    size_t requestsInFlight() const { return m_session->tasksInFlight(); }

private:
    PLSdkContext& m_context;
    std::unique_ptr<platform::CompletionSession> m_session;
};

} // namespace vorel
