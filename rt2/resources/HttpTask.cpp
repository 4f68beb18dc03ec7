// The task side of a transfer. A file download is written to "#temp" and only
// moved over the local file once the transfer finished well, so a failed,
// timed-out or aborted download never damages what was there. Unlike the
// first design, which fell back to collecting the body in memory and still
// reported success, a temporary file that cannot be created or written now
// fails the request (NetworkTest.UnwritableTempFileFails), and an error status
// (400 and above) never replaces an existing file
// (NetworkTest.ErrorStatusKeepsExistingFile).
#include "rt2/resources/HttpTask.h"

#include "rt2/base/HandleTable.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Url.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/ResourceCache.h"

#include <atomic>
#include <mutex>

namespace vorel {

namespace {

// The process-wide table of live tasks. Tasks are made and deleted on the main
// thread, but a synchronous caller may be another thread: the lock keeps the
// table whole either way.
std::mutex& taskTableMutex()
{
    static std::mutex mutex;
    return mutex;
}

HandleTable& taskTable()
{
    static HandleTable* table = new HandleTable; // never destroyed: tasks may outlive static destructors
    return *table;
}

std::atomic<uint64_t> nextSerial { 1 };

bool isRedirectStatus(int32_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpTask::HttpTask(std::unique_ptr<RequestInfo> request, std::unique_ptr<IUrlTaskCallback> callback)
    : m_request(std::move(request))
    , m_callback(std::move(callback))
{
    m_hasBody = m_request->method > HttpMethodCode::Head;
    m_serial = nextSerial++;
    if (!m_request->savePath.empty())
        m_localPath = m_request->savePath;
    std::lock_guard lock(taskTableMutex());
    m_id = int32_t(taskTable().add(this));
}

HttpTask::~HttpTask()
{
    // The transport goes first: once clean() returned, no transfer event can
    // touch the file or the callback below.
    m_transport.reset();
    {
        std::lock_guard lock(taskTableMutex());
        taskTable().remove(uint32_t(m_id));
    }
    if (m_file) {
        m_file.reset();
        removeTemp();
    }
}

HttpTask* HttpTask::fromId(int32_t id)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (id <= 0)
        return nullptr;
    std::lock_guard lock(taskTableMutex());
    return taskTable().getAs<HttpTask>(uint32_t(id));
}

void HttpTask::addConditionalHeaders(ResourceCache& cache, const std::string& path)
{
    if (!m_request->savePath.empty())
        return;
    m_localPath = path;
    auto validators = cache.readValidators(path);
    if (!validators.lastModified.empty())
        m_request->headers.push_back("If-Modified-Since: " + validators.lastModified);
    if (!validators.etag.empty())
        m_request->headers.push_back("If-None-Match: " + validators.etag);
}

void HttpTask::adoptResponse(const HttpTask& other)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_request->url = other.m_request->url;
    m_localPath = other.m_localPath;
    m_status = other.m_status;
    m_responseHeaders = other.m_responseHeaders;
}

bool HttpTask::openTempFile()
{
    m_status = 0;
    m_written = 0;
    m_writeFailed = false;
    if (!isFileMethod(m_request->method))
        return true;
    if (m_localPath.empty()) {
        log(LogLevel::Error, "No local file for %s", m_request->url.c_str());
        m_writeFailed = true;
        return false;
    }
    m_tempPath = m_localPath + "#temp";
    makeParentDirectories(m_tempPath);
    if (!openTemp()) {
        log(LogLevel::Error, "Could not create file: %s", m_tempPath.c_str());
        return false;
    }
    return true;
}

bool HttpTask::openTemp()
{
    m_file.reset(std::fopen(m_tempPath.c_str(), "wb"));
    if (!m_file)
        m_writeFailed = true;
    return bool(m_file);
}

bool HttpTask::onResponse(int32_t status)
{
    if (status == 206) {
        if (!m_status)
            m_status = status;
        return true;
    }
    m_status = status;
    m_responseHeaders.clear();
    m_body.clear();
    if (m_file && m_written > 0) {
        m_written = 0;
        if (!openTemp()) {
            log(LogLevel::Error, "Could not create file: %s", m_tempPath.c_str());
            return false;
        }
    }
    return true;
}

void HttpTask::reportHeaders(int32_t status)
{
    m_headersReported = true;
    m_callback->onHeader(m_responseHeaders.toJson(), status);
    if (m_transport)
        m_total = m_transport->transport().getTotalLength();
}

bool HttpTask::onData(const uint8_t* bytes, size_t size)
{
    if (m_writeFailed)
        return false;
    if (!m_headersReported && !isFollowedRedirect())
        reportHeaders(m_status);
    // Before: a response without a length that never ended was written (or
    // collected) without limit until the disk or memory ran out. Now it fails
    // once it passes the limit. Pinned by NetworkTest.EndlessResponseFailsAtTheSizeLimit.
    const uint64_t received = m_file ? uint64_t(m_written) : m_body.size();
    if (m_maxResponseBytes && (size > m_maxResponseBytes || received > m_maxResponseBytes - size)) {
        log(LogLevel::Error, "Network: the response of %s is larger than %llu bytes (option \"maxResponseSize\")",
            m_request->url.c_str(), static_cast<unsigned long long>(m_maxResponseBytes));
        m_writeFailed = true;
        return false;
    }
    if (!m_file) {
        if (isFileMethod(m_request->method))
            return false; // the file was lost when the body started over
        m_body.insert(m_body.end(), bytes, bytes + size);
        return true;
    }
    if (size && std::fwrite(bytes, 1, size, m_file.get()) != size) {
        log(LogLevel::Error, "Could not write file: %s", m_tempPath.c_str());
        m_writeFailed = true;
        return false;
    }
    m_written += int64_t(size);
    if (m_total >= 1)
        m_callback->onProgress(m_written, m_total);
    return true;
}

std::string HttpTask::redirectTarget() const
{
    // Location may be relative to the URL that answered (RFC 9110).
    std::string location = m_responseHeaders.get("Location");
    if (location.empty())
        return {};
    Url target(m_request->url, location);
    return target.isValid() ? target.toString() : std::string();
}

bool HttpTask::isFollowedRedirect() const
{
    return isRedirectStatus(m_status) && !redirectTarget().empty();
}

bool HttpTask::closeFile()
{
    if (!m_file)
        return true;
    bool closed = std::fclose(m_file.release()) == 0;
    if (!closed)
        log(LogLevel::Error, "Could not write file: %s", m_tempPath.c_str());
    return closed;
}

void HttpTask::removeTemp()
{
    if (isFileMethod(m_request->method) && !m_tempPath.empty())
        removeFile(m_tempPath);
}

bool HttpTask::promoteTemp()
{
    if (!isFileMethod(m_request->method))
        return true;
    // An error page must not take the place of a good file: the status still
    // reaches the listener, the file stays as it was.
    if (m_status >= 400 && isRegularFile(m_localPath)) {
        removeTemp();
        return true;
    }
    // rename() replaces the old file in one step, so there is no moment
    // without a file at the local path.
    if (!renameFile(m_tempPath, m_localPath)) {
        log(LogLevel::Error, "Could not move %s to %s", m_tempPath.c_str(), m_localPath.c_str());
        removeTemp();
        return false;
    }
    return true;
}

void HttpTask::onFinish(int32_t result)
{
    if (result == Finished && m_writeFailed)
        result = Failed;
    const bool redirect = result == Finished && isFollowedRedirect();
    if (!m_headersReported && m_status != 0 && !redirect)
        reportHeaders(m_status == 304 ? 200 : m_status);
    if (!closeFile() && result == Finished)
        result = Failed;

    int32_t outcome = result;
    if (result == Finished) {
        if (redirect) {
            m_request->url = redirectTarget();
            if (m_status == 301)
                m_responseHeaders.set("Vorel-Response-Code", "301");
            const bool sentPost = !m_sendAsGet
                && (m_request->method == HttpMethodCode::Post || m_request->method == HttpMethodCode::Upload);
            if ((m_status == 303 && m_request->method != HttpMethodCode::Head)
                || ((m_status == 301 || m_status == 302) && sentPost))
                m_sendAsGet = true;
            removeTemp();
            outcome = Redirected;
        } else if (m_status == 304) {
            removeTemp();
        } else if (!promoteTemp()) {
            outcome = Failed;
        }
        if (outcome != Failed) {
            const std::string now = std::to_string(static_cast<long long>(m_callback->currentTime()));
            m_responseHeaders.set("Vorel-Response-Time", now);
            m_responseHeaders.set("Vorel-Save-Time", now);
            if (m_request->savePath.empty())
                m_callback->saveHeaders(m_localPath, m_responseHeaders, m_status);
        }
    } else {
        removeTemp();
    }
    complete(outcome);
}

void HttpTask::failWithoutTransfer()
{
    complete(Failed);
}

void HttpTask::complete(int32_t outcome)
{
    m_syncResult = outcome;
    m_callback->onComplete(outcome, *this);
}

} // namespace vorel
