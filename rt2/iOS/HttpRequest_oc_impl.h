// HttpRequest_oc_impl: the platform transport of the network manager. It
// carries one HttpTask over a URL session of its own: builds the request from
// the task's RequestInfo, runs one data task at a time, feeds the task the
// status, headers and body it receives, and ends the transfer with exactly one
// result. Pause cancels the data task quietly; resume asks for the missing
// bytes with "Range"; abort ends the transfer as aborted.
//
// Only http and https URLs are fetched, with certificate and host
// verification always on. Redirects are never followed by the session: the
// 3xx response reaches the task, and the network manager decides.
//
// Threads: download, pause, resume, cancel, abort and clean come from the main
// thread; the session's callbacks arrive on the delegate queue given to
// download(). Every use of the task happens under m_mutex, so clean() returns
// only once no callback can touch the task any more.
#pragma once

#include "platform/urlsession/MutableURLRequest.h"
#include "platform/urlsession/URLSession.h"
#include "platform/urlsession/URLSessionDelegate.h"
#include "rt2/resources/HttpTransport.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace vorel {

class HttpRequest_oc_impl final : public HttpTransport,
                                  public platform::URLSessionDelegate,
                                  public std::enable_shared_from_this<HttpRequest_oc_impl> {
public:
    // `additionalTrustedCAFile`: a PEM file of authorities trusted besides the
    // system's (empty for none); verification stays on either way.
    static std::shared_ptr<HttpRequest_oc_impl> create(std::string additionalTrustedCAFile = {});
    // The factory the network manager makes its transports with.
    static HttpTransportFactory factory(std::string additionalTrustedCAFile = {});

    ~HttpRequest_oc_impl() override;

    void download(HttpTask& task, platform::DelegateQueue& queue) override;
    void pause() override;
    void cancel() override;
    void resume() override;
    void abort() override;
    void clean() override;
    int64_t getTotalLength() const override;

    void URLSessionDataTaskDidReceiveResponseCompletionHandler(platform::URLSessionDataTask& task,
        const platform::HTTPURLResponse& response,
        std::function<void(platform::URLSessionResponseDisposition)> completionHandler) override;
    void URLSessionDataTaskDidReceiveData(platform::URLSessionDataTask& task, std::span<const uint8_t> data) override;
    void URLSessionTaskDidCompleteWithError(
        platform::URLSessionDataTask& task, const std::optional<platform::URLError>& error) override;
    void URLSessionTaskWillPerformHTTPRedirectionNewRequestCompletionHandler(platform::URLSessionDataTask& task,
        const platform::HTTPURLResponse& response, const platform::MutableURLRequest& newRequest,
        std::function<void(std::optional<platform::MutableURLRequest>)> completionHandler) override;
    void URLSessionDidReceiveChallengeCompletionHandler(const platform::URLAuthenticationChallenge& challenge,
        std::function<void(platform::URLSessionAuthChallengeDisposition)> completionHandler) override;

private:
    explicit HttpRequest_oc_impl(std::string additionalTrustedCAFile);

    // REQUIRES: m_mutex held.
    bool isCurrent(const platform::URLSessionDataTask& task) const;
    void startDataTask();
    void finish(int32_t result);
    void postFinish(int32_t result);

    std::unique_ptr<platform::URLSession> m_session;
    std::shared_ptr<platform::URLSessionDataTask> m_dataTask;
    // A data task cancelled by pause whose completion has not arrived yet:
    // its last data still counts, and a resume waits for it.
    std::shared_ptr<platform::URLSessionDataTask> m_cancelledTask;
    platform::MutableURLRequest m_request;
    HttpTask* m_task { nullptr };
    int64_t m_totalLength { 0 };
    int64_t m_loadedLength { 0 };
    std::atomic<int64_t> m_contentLength { 0 };
    int64_t m_code { 0 };
    mutable std::mutex m_mutex;
    bool m_isAbort { false };
    bool m_resumeRequested { false };
    bool m_writeFailed { false };
    platform::DelegateQueue* m_queue { nullptr };
    const std::string m_additionalTrustedCAFile;
};

} // namespace vorel
