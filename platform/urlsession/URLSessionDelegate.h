// What a session tells its owner about its tasks. Every call arrives on the
// session's delegate queue, one at a time, in the order things happened; none
// arrives on the caller's thread or the transfer thread. A completion handler
// may be called later and from any thread; until it is, the task waits (without
// its time-out running). Calling a handler more than once has no effect.
// Each delegate serves one session, so the session itself is not passed.
#pragma once

#include "platform/urlsession/HTTPURLResponse.h"
#include "platform/urlsession/MutableURLRequest.h"
#include "platform/urlsession/URLAuthenticationChallenge.h"
#include "platform/urlsession/URLError.h"

#include <functional>
#include <optional>
#include <span>

namespace vorel::platform {

class URLSessionDataTask;

enum class URLSessionResponseDisposition { Allow, Cancel };

class URLSessionDelegate {
public:
    virtual ~URLSessionDelegate() = default;

    // A final (non-redirected) response arrived. Its body follows only after
    // the handler is called with Allow; Cancel completes the task as cancelled.
    // By default the response is allowed.
    virtual void URLSessionDataTaskDidReceiveResponseCompletionHandler(URLSessionDataTask& task,
        const HTTPURLResponse& response, std::function<void(URLSessionResponseDisposition)> completionHandler);

    // A piece of the body, valid for the call only.
    virtual void URLSessionDataTaskDidReceiveData(URLSessionDataTask& task, std::span<const uint8_t> data) = 0;

    // The task ended: no error after the whole body, else why it failed. Called
    // exactly once per task, and last.
    virtual void URLSessionTaskDidCompleteWithError(URLSessionDataTask& task, const std::optional<URLError>& error) = 0;

    // The server answered with a redirect to `newRequest`. Calling the handler
    // with a request (this one or another) follows it; with nullopt the
    // redirect response itself becomes the task's response, body included.
    // By default the redirect is followed. After 20 followed redirects the next
    // one fails the task with HTTPTooManyRedirects without asking.
    virtual void URLSessionTaskWillPerformHTTPRedirectionNewRequestCompletionHandler(URLSessionDataTask& task,
        const HTTPURLResponse& response, const MutableURLRequest& newRequest,
        std::function<void(std::optional<MutableURLRequest>)> completionHandler);

    // Raised before each connection to an HTTPS host. By default the standard
    // verification runs.
    virtual void URLSessionDidReceiveChallengeCompletionHandler(const URLAuthenticationChallenge& challenge,
        std::function<void(URLSessionAuthChallengeDisposition)> completionHandler);
};

} // namespace vorel::platform
