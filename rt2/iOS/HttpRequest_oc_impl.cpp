// The transport over the URL-session stand-in. One session per transfer, as
// the platform original makes one per download; its delegate is this object,
// which the session holds until clean() invalidates it.
//
// Departures from the platform original, each pinned by a test in
// tests/rt2/iOS/NetworkTest.cpp:
// - Every method code goes out as its method: HEAD, POST and PUT as before,
//   the other method texts as named (a "delete" was sent as GET), and an
//   upload posts its file as multipart/form-data (it was a body-less GET).
//   (MethodsAreSentAsNamed, UploadSendsItsFile)
// - A time-out of 0 uses the session's default (60 s) instead of a whole day.
//   (the manager fills in its own default first: StallTimesOut)
// - A "%" already in the URL is kept, not encoded again, so escaped URLs
//   reach the server unchanged. (EscapedUrlIsSentUnchanged)
// - Data of a data task cancelled by pause still counts, and resume waits for
//   that task to end before it asks for the rest, so the Range always starts
//   at the first byte not yet written. (PauseAndResumeSendRangeAndGiveAnIdenticalFile)
// - Abort while paused ends the transfer at once (it used to wait for a
//   resume that then completed normally). (AbortGivesExactlyOneOnAbort)
#include "rt2/iOS/HttpRequest_oc_impl.h"

#include "rt2/base/Json.h"
#include "rt2/base/Log.h"
#include "rt2/base/Url.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/HttpTask.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace vorel {

using namespace platform;

namespace {

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The method text of code 7 as sent: the standard methods upper-cased, as
// browsers normalise them; anything else as given.
std::string normalisedMethod(const std::string& name)
{
    std::string upper;
    for (char c : name)
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* standard : { "DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT" }) {
        if (upper == standard)
            return upper;
    }
    return name;
}

std::string makeBoundary()
{
    static const char digits[] = "0123456789abcdef";
    std::random_device random;
    std::string boundary = "----VorelFormBoundary";
    for (int i = 0; i < 24; ++i)
        boundary += digits[random() & 15];
    return boundary;
}

std::string escapeQuoted(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\r' || c == '\n')
            out += c == '"' ? "%22" : (c == '\r' ? "%0D" : "%0A");
        else
            out += c;
    }
    return out;
}

// The multipart/form-data body of an upload: the text fields of the form data
// (a JSON object; non-string members as JSON text), then the file under the
// field `name`. Returns false when the file cannot be read.
bool buildUploadBody(const RequestInfo& info, const std::string& boundary, std::vector<uint8_t>& body)
{
    if (!isRegularFile(info.savePath))
        return false;
    DataBuffer file = readDiskFile(info.savePath);
    if (file.isNull() && !isRegularFile(info.savePath))
        return false;
    auto append = [&](std::string_view text) { body.insert(body.end(), text.begin(), text.end()); };

    std::string_view formText(reinterpret_cast<const char*>(info.body.getBytes()), info.body.getSize());
    while (!formText.empty() && formText.back() == '\0')
        formText.remove_suffix(1);
    if (auto form = parseJson(formText); form && form->IsObject()) {
        for (const auto& member : form->GetObject()) {
            std::string value = member.value.IsString()
                ? std::string(member.value.GetString(), member.value.GetStringLength())
                : toJsonText(member.value);
            append("--" + boundary + "\r\n");
            append("Content-Disposition: form-data; name=\""
                + escapeQuoted(std::string_view(member.name.GetString(), member.name.GetStringLength()))
                + "\"\r\n\r\n");
            append(value);
            append("\r\n");
        }
    }
    std::string fileName = info.savePath.substr(info.savePath.find_last_of('/') + 1);
    append("--" + boundary + "\r\n");
    append("Content-Disposition: form-data; name=\"" + escapeQuoted(info.name) + "\"; filename=\""
        + escapeQuoted(fileName) + "\"\r\n");
    append("Content-Type: application/octet-stream\r\n\r\n");
    body.insert(body.end(), file.getBytes(), file.getBytes() + file.getSize());
    append("\r\n--" + boundary + "--\r\n");
    return true;
}

std::vector<uint8_t> bodyBytes(const DataBuffer& buffer)
{
    if (buffer.isNull())
        return {};
    return std::vector<uint8_t>(buffer.getBytes(), buffer.getBytes() + buffer.getSize());
}

// Fills `request` from the task. Returns false (logged) when it cannot be sent.
bool buildRequest(HttpTask& task, MutableURLRequest& request)
{
    const RequestInfo& info = task.request();
    request = MutableURLRequest(percentEscapeUrl(info.url));
    double seconds = info.timeout * 0.001;
    request.setTimeoutInterval(seconds > 0 ? seconds : URLSessionConfiguration::defaultTimeoutInterval);

    for (const std::string& line : info.headers) {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string_view name = trimBlanks(std::string_view(line).substr(0, colon));
        std::string_view value = trimBlanks(std::string_view(line).substr(colon + 1));
        if (!request.setValueForHTTPHeaderField(std::string(value), name))
            log(LogLevel::Warning, "Network: header line refused: %s", line.c_str());
    }

    if (task.sendsAsGet())
        return true; // a redirect turned the request into a plain GET
    switch (info.method) {
    case HttpMethodCode::CachedGet:
    case HttpMethodCode::FileGet:
    case HttpMethodCode::MemoryGet:
        return true;
    case HttpMethodCode::Head:
        request.setHTTPMethod("HEAD");
        return true;
    case HttpMethodCode::Post:
        request.setHTTPMethod("POST");
        request.setHTTPBody(bodyBytes(info.body));
        return true;
    case HttpMethodCode::Put:
        request.setHTTPMethod("PUT");
        request.setHTTPBody(bodyBytes(info.body));
        return true;
    case HttpMethodCode::Upload: {
        std::string boundary = makeBoundary();
        std::vector<uint8_t> body;
        if (!buildUploadBody(info, boundary, body)) {
            log(LogLevel::Error, "Network: cannot read the file to upload: %s", info.savePath.c_str());
            return false;
        }
        request.setHTTPMethod("POST");
        request.setValueForHTTPHeaderField("multipart/form-data; boundary=" + boundary, "Content-Type");
        request.setHTTPBody(std::move(body));
        return true;
    }
    default:
        if (!request.setHTTPMethod(normalisedMethod(info.methodName))) {
            log(LogLevel::Error, "Network: invalid method \"%s\" for %s", info.methodName.c_str(), info.url.c_str());
            return false;
        }
        if (!info.body.isNull())
            request.setHTTPBody(bodyBytes(info.body));
        return true;
    }
}

} // namespace

std::shared_ptr<HttpRequest_oc_impl> HttpRequest_oc_impl::create(std::string additionalTrustedCAFile)
{
    return std::shared_ptr<HttpRequest_oc_impl>(new HttpRequest_oc_impl(std::move(additionalTrustedCAFile)));
}

HttpTransportFactory HttpRequest_oc_impl::factory(std::string additionalTrustedCAFile)
{
    return [file = std::move(additionalTrustedCAFile)]() -> std::shared_ptr<HttpTransport> { return create(file); };
}

HttpRequest_oc_impl::HttpRequest_oc_impl(std::string additionalTrustedCAFile)
    : m_additionalTrustedCAFile(std::move(additionalTrustedCAFile))
{
}

HttpRequest_oc_impl::~HttpRequest_oc_impl() = default;

void HttpRequest_oc_impl::download(HttpTask& task, DispatchQueue& queue)
{
    std::lock_guard lock(m_mutex);
    m_task = &task;
    m_queue = &queue;
    m_code = 0;
    if (!task.openTempFile() || !buildRequest(task, m_request)) {
        postFinish(HttpTask::Failed);
        return;
    }
    auto configuration = URLSessionConfiguration::defaultSessionConfiguration();
    // The network manager keeps its own HTTP cache on disk; the game's
    // downloads must not fill the shared URL cache as well.
    configuration.setURLCache(nullptr);
    configuration.setTimeoutIntervalForRequest(m_request.timeoutInterval());
    configuration.setAdditionalTrustedCAFile(m_additionalTrustedCAFile);
    m_session = URLSession::sessionWithConfiguration(configuration, shared_from_this(), queue);
    startDataTask();
}

void HttpRequest_oc_impl::startDataTask()
{
    m_dataTask = m_session->dataTaskWithRequest(m_request);
    m_dataTask->resume();
}

bool HttpRequest_oc_impl::isCurrent(const URLSessionDataTask& task) const
{
    return (m_dataTask && m_dataTask.get() == &task) || (m_cancelledTask && m_cancelledTask.get() == &task);
}

void HttpRequest_oc_impl::pause()
{
    cancel();
}

void HttpRequest_oc_impl::cancel()
{
    std::lock_guard lock(m_mutex);
    if (!m_task || !m_dataTask)
        return;
    m_cancelledTask = std::move(m_dataTask);
    m_cancelledTask->cancel();
    m_contentLength = 0;
}

void HttpRequest_oc_impl::resume()
{
    std::lock_guard lock(m_mutex);
    if (!m_task || m_dataTask || !m_session)
        return;
    if (m_cancelledTask) {
        // Bytes of the cancelled task may still be on their way; ask for the
        // rest once it has ended.
        m_resumeRequested = true;
        return;
    }
    if (m_loadedLength > 0)
        m_request.setValueForHTTPHeaderField("bytes=" + std::to_string(m_loadedLength) + "-", "Range");
    startDataTask();
}

void HttpRequest_oc_impl::abort()
{
    std::lock_guard lock(m_mutex);
    if (!m_task || m_isAbort)
        return;
    m_isAbort = true;
    m_resumeRequested = false;
    if (m_dataTask) {
        m_dataTask->cancel();
        return;
    }
    if (!m_cancelledTask)
        postFinish(HttpTask::Aborted); // paused: no completion is coming
}

void HttpRequest_oc_impl::clean()
{
    std::unique_ptr<URLSession> session;
    {
        std::lock_guard lock(m_mutex);
        m_task = nullptr;
        m_dataTask.reset();
        m_cancelledTask.reset();
        session = std::move(m_session);
    }
    if (session)
        session->invalidateAndCancel();
}

int64_t HttpRequest_oc_impl::getTotalLength() const
{
    return m_contentLength.load();
}

void HttpRequest_oc_impl::postFinish(int32_t result)
{
    m_queue->async([self = shared_from_this(), result] {
        std::lock_guard lock(self->m_mutex);
        if (self->m_task)
            self->finish(result);
    });
}

void HttpRequest_oc_impl::finish(int32_t result)
{
    HttpTask* task = m_task;
    m_task = nullptr;
    m_dataTask.reset();
    m_cancelledTask.reset();
    m_contentLength = 0;
    task->onFinish(result);
}

void HttpRequest_oc_impl::URLSessionDataTaskDidReceiveResponseCompletionHandler(URLSessionDataTask& dataTask,
    const HTTPURLResponse& response, std::function<void(URLSessionResponseDisposition)> completionHandler)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_task && isCurrent(dataTask)) {
            const int32_t status = response.statusCode();
            m_code = status;
            m_contentLength = response.expectedContentLength();
            if (status != 206)
                m_loadedLength = 0;
            m_totalLength = m_loadedLength + m_contentLength;
            if (!m_task->onResponse(status)) {
                m_writeFailed = true;
                completionHandler(URLSessionResponseDisposition::Cancel);
                return;
            }
            if (m_loadedLength == 0) {
                for (const auto& [name, value] : response.allHeaderFields())
                    m_task->responseHeaders().addLine(name + ": " + value + "\r\n");
            }
        }
    }
    completionHandler(URLSessionResponseDisposition::Allow);
}

void HttpRequest_oc_impl::URLSessionDataTaskDidReceiveData(URLSessionDataTask& dataTask, std::span<const uint8_t> data)
{
    std::lock_guard lock(m_mutex);
    if (!m_task || !isCurrent(dataTask) || m_writeFailed)
        return;
    m_loadedLength += int64_t(data.size());
    if (!m_task->onData(data.data(), data.size())) {
        // The body has nowhere to go: stop the transfer and fail it.
        m_writeFailed = true;
        dataTask.cancel();
    }
}

void HttpRequest_oc_impl::URLSessionTaskDidCompleteWithError(
    URLSessionDataTask& dataTask, const std::optional<URLError>& error)
{
    std::lock_guard lock(m_mutex);
    if (!m_task || !isCurrent(dataTask))
        return;
    const bool wasCancelledByPause = m_cancelledTask.get() == &dataTask;
    int32_t result = HttpTask::Finished;
    if (m_writeFailed) {
        result = HttpTask::Failed;
    } else if (error && error->code == URLErrorCode::Cancelled) {
        if (!m_isAbort) {
            // The cancel of a pause: no result; continue if resume came meanwhile.
            m_cancelledTask.reset();
            if (wasCancelledByPause && m_resumeRequested) {
                m_resumeRequested = false;
                if (m_loadedLength > 0)
                    m_request.setValueForHTTPHeaderField("bytes=" + std::to_string(m_loadedLength) + "-", "Range");
                startDataTask();
            }
            return;
        }
        result = HttpTask::Aborted;
    } else if (error && error->code == URLErrorCode::TimedOut) {
        result = HttpTask::TimedOut;
    } else if (error) {
        log(LogLevel::Error, "Network: %s failed: %s", m_request.url().c_str(), error->description.c_str());
        result = HttpTask::Failed;
    }
    finish(result);
}

void HttpRequest_oc_impl::URLSessionTaskWillPerformHTTPRedirectionNewRequestCompletionHandler(URLSessionDataTask&,
    const HTTPURLResponse&, const MutableURLRequest&,
    std::function<void(std::optional<MutableURLRequest>)> completionHandler)
{
    // The 3xx response itself goes to the task; the manager follows it.
    completionHandler(std::nullopt);
}

void HttpRequest_oc_impl::URLSessionDidReceiveChallengeCompletionHandler(
    const URLAuthenticationChallenge&, std::function<void(URLSessionAuthChallengeDisposition)> completionHandler)
{
    completionHandler(URLSessionAuthChallengeDisposition::PerformDefaultHandling);
}

} // namespace vorel
