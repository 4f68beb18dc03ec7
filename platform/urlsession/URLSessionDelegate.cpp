// Default answers of a session delegate: the ones the platform gives when a
// delegate does not implement a callback.
#include "platform/urlsession/URLSessionDelegate.h"

namespace vorel::platform {

void URLSessionDelegate::URLSessionDataTaskDidReceiveResponseCompletionHandler(
    URLSessionDataTask&, const HTTPURLResponse&, std::function<void(URLSessionResponseDisposition)> completionHandler)
{
    completionHandler(URLSessionResponseDisposition::Allow);
}

void URLSessionDelegate::URLSessionTaskWillPerformHTTPRedirectionNewRequestCompletionHandler(URLSessionDataTask&,
    const HTTPURLResponse&, const MutableURLRequest& newRequest,
    std::function<void(std::optional<MutableURLRequest>)> completionHandler)
{
    completionHandler(newRequest);
}

void URLSessionDelegate::URLSessionDidReceiveChallengeCompletionHandler(
    const URLAuthenticationChallenge&, std::function<void(URLSessionAuthChallengeDisposition)> completionHandler)
{
    completionHandler(URLSessionAuthChallengeDisposition::PerformDefaultHandling);
}

} // namespace vorel::platform
