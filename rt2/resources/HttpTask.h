// HttpTask: one request of the network manager from submission to its final
// outcome. The manager owns it; the transport feeds it the responses it
// receives (on the transport's delegate queue), and the task keeps the status,
// the headers and the body, writes a file download to "<localPath>#temp" and
// moves that over the local file once the transfer has ended well.
//
// Threads: created, re-queued and deleted on the main thread; the transfer
// events (openTempFile .. onFinish) run on the delegate queue, one at a time,
// while the transport holds its own lock, so a task is never deleted in the
// middle of one.
#pragma once

#include "rt2/resources/HttpResponseHeader.h"
#include "rt2/resources/HttpTransport.h"
#include "rt2/resources/IUrlTaskCallback.h"
#include "rt2/resources/RequestInfo.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class ResourceCache;

class HttpTask {
public:
    // Transfer results and outcomes, as IUrlTaskCallback::onComplete gets them.
    enum Result : int32_t { Finished = 0, Redirected = 1, TimedOut = 2, Failed = 3, Aborted = 4 };
    // Redirects followed for one request before it fails, as browsers do.
    static constexpr int32_t maxRedirects = 20;

    // Takes an id from the process-wide task table. REQUIRES: both non-null.
    HttpTask(std::unique_ptr<RequestInfo> request, std::unique_ptr<IUrlTaskCallback> callback);
    // Frees the id, cleans the transport and closes the file.
    ~HttpTask();
    HttpTask(const HttpTask&) = delete;
    HttpTask& operator=(const HttpTask&) = delete;

    // The live task with `id`, or null. REQUIRES: main thread.
    static HttpTask* fromId(int32_t id);

    int32_t id() const { return m_id; }
    // Unique for the life of the process, unlike ids (which are reused).
    uint64_t serial() const { return m_serial; }
    RequestInfo& request() { return *m_request; }
    const RequestInfo& request() const { return *m_request; }
    IUrlTaskCallback& callback() { return *m_callback; }
    const std::string& localPath() const { return m_localPath; }
    void setLocalPath(std::string path) { m_localPath = std::move(path); }
    int32_t status() const { return m_status; }
    const std::vector<uint8_t>& body() const { return m_body; }
    HttpResponseHeader& responseHeaders() { return m_responseHeaders; }
    const HttpResponseHeader& responseHeaders() const { return m_responseHeaders; }
    bool hasBody() const { return m_hasBody; }

    // Sets the local path and appends the cached file's validators to the
    // request headers, unless the request has a savePath.
    void addConditionalHeaders(ResourceCache& cache, const std::string& path);

    // Takes the outcome of `other`, whose transfer into the same file ended
    // well: its final URL, local path, status and headers.
    // REQUIRES: main thread, after `other`'s transfer ended.
    void adoptResponse(const HttpTask& other);

    // The transport of the running transfer; replacing it cleans the old one.
    void setTransport(std::unique_ptr<HttpTransportHolder> holder) { m_transport = std::move(holder); }
    HttpTransportHolder* transport() const { return m_transport.get(); }

    // The most body bytes one response may bring (0: no limit). A response
    // that goes past it fails the transfer, and what it wrote is removed.
    void setMaxResponseBytes(uint64_t bytes) { m_maxResponseBytes = bytes; }

    // Redirects followed so far; the manager counts them.
    int32_t redirectCount() const { return m_redirectCount; }
    void countRedirect() { ++m_redirectCount; }
    // True once a redirect asked for the next request to be a body-less GET
    // (303, and 301 or 302 after a POST, as browsers do).
    bool sendsAsGet() const { return m_sendAsGet; }

    // Set while a transfer runs, cleared when it ended; guarded by the
    // manager's sync mutex, on which synchronous requests wait.
    bool waiting() const { return m_waiting; }
    void setWaiting(bool waiting) { m_waiting = waiting; }
    int32_t syncResult() const { return m_syncResult; }

    // Transfer events, called by the transport on its delegate queue.
    // Starts a transfer: clears the status and, for the file methods, creates
    // "#temp" beside the local path. False (logged) when that file cannot be
    // made: the transfer must then end as Failed.
    [[nodiscard]] bool openTempFile();
    // A response with `status` arrived. False when the temporary file cannot
    // be started over.
    [[nodiscard]] bool onResponse(int32_t status);
    // A piece of the body. False when it cannot be written to the file.
    [[nodiscard]] bool onData(const uint8_t* bytes, size_t size);
    // The transfer ended with `result` (Finished, TimedOut, Failed or
    // Aborted): settles the files, then calls the callback's onComplete last.
    void onFinish(int32_t result);
    // Ends a task whose transfer could not start, as Failed.
    void failWithoutTransfer();

private:
    struct CloseFile {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<FILE, CloseFile>;

    bool isFollowedRedirect() const;
    std::string redirectTarget() const;
    void reportHeaders(int32_t status);
    bool openTemp();
    bool closeFile();
    void removeTemp();
    bool promoteTemp();
    void complete(int32_t outcome);

    std::unique_ptr<RequestInfo> m_request;
    std::string m_localPath;
    int32_t m_status { 0 };
    std::vector<uint8_t> m_body;
    int64_t m_written { 0 };
    int64_t m_total { 0 };
    uint64_t m_maxResponseBytes { 0 };
    bool m_waiting { false };
    int32_t m_syncResult { 0 };
    bool m_hasBody { false };
    int32_t m_id { 0 };
    uint64_t m_serial { 0 };
    bool m_headersReported { false };
    std::unique_ptr<HttpTransportHolder> m_transport;
    HttpResponseHeader m_responseHeaders;
    std::unique_ptr<IUrlTaskCallback> m_callback;
    std::string m_tempPath;
    File m_file;
    bool m_writeFailed { false };
    int32_t m_redirectCount { 0 };
    bool m_sendAsGet { false };
};

} // namespace vorel
