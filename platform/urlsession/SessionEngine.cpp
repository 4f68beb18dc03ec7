// The transfer thread of a URL session. Each task runs as a chain of hops (one
// per redirect followed), each hop one libcurl easy handle on the session's
// multi handle. libcurl never follows redirects itself: the 3xx response is
// offered to the delegate, and a followed redirect starts a new hop. Each hop
// first asks the session's URL cache (CacheExchange): a fresh kept reply goes
// to the delegate like a network one, with no easy handle at all.
//
// Nothing reaches the delegate before the delegate allowed the response: until
// then the write callback pauses the transfer and libcurl keeps the data. The
// same pause holds back a fast server while the delegate queue still has more
// than a few megabytes to deliver, so memory stays bounded for big downloads.
//
// Two time-outs, as on the platform. The request time-out is an idle one: it
// fires when no byte moved for the interval while we wait on the server, and
// time spent waiting on the delegate does not count. The resource time-out is
// the task's total, from resume, whatever moves meanwhile: a server dripping
// a byte now and then cannot hold a task open past it.
//
// libcurl sends a request again on a new connection when a reused one ends
// without a byte of reply, although the server may have read it and acted on
// it. A request that must not go out twice (anything but GET, HEAD, OPTIONS
// and TRACE) therefore never takes a pooled connection: on a connection of its
// own libcurl does not retry, so the failure is the answer, and no dead pooled
// connection can swallow it either. That connection is closed after it.
#include "platform/urlsession/SessionEngine.h"

#include "platform/urlsession/CacheExchange.h"
#include "rt2/base/Assert.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>

namespace vorel::platform {

using Clock = std::chrono::steady_clock;

namespace {

// Compared with the redirects already followed, so twenty are followed and the twenty-first
// redirect response fails the task.
constexpr int maxRedirects = 20;
// Bytes posted to the delegate queue and not yet delivered, above which the
// transfer pauses, and below which it resumes.
constexpr size_t highWaterBytes = 4 << 20;
// The gap between the two marks keeps a transfer from pausing and resuming on every chunk: it
// stops at 4 MiB and starts again at 1 MiB.
constexpr size_t lowWaterBytes = 1 << 20;
// Upper bound on one poll. Posted commands do not wait for it, because post() wakes the poll.
constexpr long maxPollMilliseconds = 1000;

struct CloseFile {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, CloseFile>;

// A hop goes Challenge (https only), Headers, ResponseDecision, Streaming. A redirect goes from
// Headers to RedirectDecision, then either to a new hop or, when refused, to ResponseDecision. A
// fresh cached reply starts at ResponseDecision. Answers from the delegate are checked against the
// phase, so one that no longer fits is dropped.
enum class Phase { Challenge, Headers, ResponseDecision, RedirectDecision, Streaming };

} // namespace

// State of one running task, used on the transfer thread. libcurl holds its raw address as
// callback data, so the object must not move while a hop is attached; m_transfers owns it through
// a unique_ptr for that reason. Delegate handlers carry the task identifier and generation instead
// of a pointer, since the transfer may be gone when they answer.
struct SessionEngine::Transfer {
    SessionEngine* engine { nullptr };
    std::shared_ptr<URLSessionDataTask> task;
    MutableURLRequest request;
    // Number of the current hop. It grows with each followed redirect, so an answer meant for an
    // earlier hop no longer matches in findTransfer.
    uint64_t generation { 0 };
    int redirects { 0 };
    Phase phase { Phase::Challenge };
    Clock::duration idleTimeout {};
    // Last moment the server side moved, or the moment we began waiting on it again. The idle
    // time-out counts from here.
    Clock::time_point lastActivity {};
    // Set once in start() and left alone by resetHop, so redirects do not extend the total time.
    Clock::time_point deadline {};

    // The current hop. Declared in this order so the easy handle is detached
    // first, then freed, then what it points into.
    File bodyFile;
    // libcurl keeps a pointer to this list rather than a copy, so it has to outlive the easy
    // handle.
    CurlSlist headerList;
    CurlEasy easy;
    CurlAttachment attachment;
    CacheExchange cache;

    int32_t status { 0 };
    HTTPHeaderFields fields;
    HTTPURLResponse response;
    std::optional<MutableURLRequest> redirectRequest;
    std::optional<CURLcode> finishedCode; // the hop ended while the delegate was deciding
    std::optional<URLError> failure; // set inside a callback that aborted the hop
    // Set when the write callback returned a pause; resumeReceiving clears it.
    bool receivePaused { false };
    // Bytes handed to the delegate queue and not yet reported back through onDataConsumed.
    size_t inFlight { 0 };
    // Upload total seen by the last progress call, kept to tell real movement from a repeated
    // call.
    curl_off_t uploaded { 0 };

    // Clears what belongs to one hop and keeps what belongs to the task, such as the redirect
    // count, the generation and both time limits. The order matters: the handle leaves the multi
    // handle, then is freed, and only then go the header list and file it was using.
    void resetHop()
    {
        attachment.reset();
        easy.reset();
        headerList.reset();
        bodyFile.reset();
        status = 0;
        fields.clear();
        redirectRequest.reset();
        finishedCode.reset();
        failure.reset();
        receivePaused = false;
        uploaded = 0;
        cache = {};
    }
    // The idle time-out runs only while this is true. It is false during each delegate decision,
    // while receiving is paused, and once the hop has ended or was answered from the cache,
    // because then there is no attachment.
    bool isWaitingOnServer() const
    {
        return attachment && (phase == Phase::Headers || (phase == Phase::Streaming && !receivePaused));
    }
};

// Fires `handler` with the first answer only.
template <typename Answer> static std::function<void(Answer)> once(std::function<void(Answer)> handler)
{
    // The flag is shared because std::function may be copied: every copy of the handler sees the
    // same one. The atomic exchange lets one caller through even when two threads answer at the
    // same time.
    auto called = std::make_shared<std::atomic<bool>>(false);
    return [called, handler = std::move(handler)](Answer answer) {
        if (!called->exchange(true))
            handler(std::move(answer));
    };
}

// Returns a view into `text`, so the caller must copy it before the underlying buffer goes away.
// Text made only of blanks gives an empty view.
static std::string_view trim(std::string_view text)
{
    const char* blanks = " \t\r\n";
    auto start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(blanks);
    return text.substr(start, end - start + 1);
}

// Methods whose request the server may get twice without harm.
static bool mayBeResent(const std::string& method)
{
    // The comparison is case-sensitive, as methods are: "get" does not match and so gets a
    // connection of its own.
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "TRACE";
}

static Clock::duration durationOf(double seconds)
{
    // With a nanosecond clock, 1e9 seconds is 1e18 ticks, well under the 64-bit limit of about
    // 9.2e18, so adding it to the current time also fits.
    seconds = std::min(seconds, 1e9); // keeps the conversion in range
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Other 3xx statuses, such as 300 and 304, are not followed and go on as ordinary responses.
static bool isRedirectStatus(int32_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Codes not listed become Unknown, but the message still carries libcurl's own text. An abort by
// one of our callbacks also arrives as a general code; finishWithCurlCode prefers the stored
// failure in that case.
static URLError errorForCurlCode(CURLcode code)
{
    URLErrorCode mapped = URLErrorCode::Unknown;
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        mapped = URLErrorCode::UnsupportedURL;
        break;
    case CURLE_URL_MALFORMAT:
        mapped = URLErrorCode::BadURL;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        mapped = URLErrorCode::CannotFindHost;
        break;
    case CURLE_COULDNT_CONNECT:
        mapped = URLErrorCode::CannotConnectToHost;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        mapped = URLErrorCode::TimedOut;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
        mapped = URLErrorCode::ServerCertificateUntrusted;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_NOT_BUILT_IN:
        mapped = URLErrorCode::SecureConnectionFailed;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        mapped = URLErrorCode::HTTPTooManyRedirects;
        break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        mapped = URLErrorCode::NetworkConnectionLost;
        break;
    case CURLE_WEIRD_SERVER_REPLY:
        mapped = URLErrorCode::BadServerResponse;
        break;
    default:
        break;
    }
    return URLError::make(mapped, std::string(describeURLErrorCode(mapped)) + " (" + curl_easy_strerror(code) + ")");
}

// A parsed absolute URL, or the error a task gets for it.
struct ParsedURL {
    std::string scheme;
    std::string host;
    int32_t port { 0 };
};

// Fills `parsed` and returns nullopt on success; on an error `parsed` may be partly filled and
// must not be used.
static std::optional<URLError> parseURL(const std::string& text, ParsedURL& parsed)
{
    CurlUrl url(curl_url());
    if (!url)
        return URLError::make(URLErrorCode::Unknown, "out of memory");
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return URLError::make(URLErrorCode::BadURL, "bad URL: " + text);
    // Copies the string libcurl allocated and frees it. A part that is absent or cannot be read
    // comes back empty.
    auto part = [&](CURLUPart which, unsigned flags) {
        char* value = nullptr;
        std::string result;
        if (curl_url_get(url.get(), which, &value, flags) == CURLUE_OK && value)
            result = value;
        curl_free(value);
        return result;
    };
    parsed.scheme = part(CURLUPART_SCHEME, 0);
    if (parsed.scheme != "http" && parsed.scheme != "https")
        return URLError::make(URLErrorCode::UnsupportedURL, "unsupported URL scheme: " + parsed.scheme);
    parsed.host = part(CURLUPART_HOST, 0);
    if (parsed.host.empty())
        return URLError::make(URLErrorCode::BadURL, "URL without a host: " + text);
    parsed.port = std::atoi(part(CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
    return std::nullopt;
}

// `location` taken relative to `base`, or empty when it cannot be resolved.
static std::string resolveLocation(const std::string& base, const std::string& location)
{
    CurlUrl url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return {};
    char* value = nullptr;
    std::string result;
    if (curl_url_get(url.get(), CURLUPART_URL, &value, 0) == CURLUE_OK && value)
        result = value;
    curl_free(value);
    return result;
}

// The request a browser sends for a redirect: 303 (and 301/302 after a POST)
// turn into a body-less GET; 307 and 308 repeat the request as it was.
static MutableURLRequest redirectedRequest(const MutableURLRequest& request, int32_t status, std::string url)
{
    MutableURLRequest next = request;
    next.setURL(std::move(url));
    const std::string& method = request.HTTPMethod();
    // Examples: 303 after PUT becomes GET, 303 after HEAD stays HEAD, 302 after POST becomes GET,
    // and 301 after PUT repeats the PUT with its body.
    bool becomesGet = status == 303 ? method != "HEAD" : (status == 301 || status == 302) && method == "POST";
    if (becomesGet) {
        next.setHTTPMethod("GET");
        next.removeBody();
        // These two fields described the body that was just dropped.
        next.removeHTTPHeaderField("Content-Type");
        next.removeHTTPHeaderField("Content-Length");
    }
    return next;
}

// Entry points libcurl calls on the transfer thread, while it performs transfers or resumes a
// paused one. `user` is the Transfer except in sslContext. They must not complete a transfer,
// since that would free the easy handle that is still calling; they record a failure and return a
// value that makes libcurl abort.
struct TransferCallbacks {
    // Receives one header line per call and collects them until the empty line that ends the
    // block. Returning anything other than `length` aborts the hop.
    static size_t header(char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<SessionEngine::Transfer*>(user);
        const size_t length = size * count;
        transfer.lastActivity = Clock::now();
        std::string_view line(data, length);
        // Removing the line ending first is what lets the blank line at the end of the block show
        // up as empty.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);

        if (line.starts_with("HTTP/")) {
            auto space = line.find(' ');
            int status = 0;
            // Takes three characters after the first space: "HTTP/1.1 200 OK" and "HTTP/2 200"
            // both give 200. A line too short for that leaves the status at 0.
            if (space != std::string_view::npos && line.size() >= space + 4)
                status = std::atoi(std::string(line.substr(space + 1, 3)).c_str());
            transfer.status = status;
            // A new status line starts a new block, so fields from an earlier one cannot leak into
            // this response.
            transfer.fields.clear();
            return length;
        }
        if (line.empty()) {
            // 1xx answers are interim; the real response follows.
            if (transfer.status >= 100 && transfer.status < 200 && transfer.status != 101) {
                transfer.status = 0;
                transfer.fields.clear();
                return length;
            }
            // Zero tells libcurl to abort; the reason is already in transfer.failure.
            return transfer.engine->onHeadersComplete(transfer) ? length : 0;
        }
        // Tested before looking for a colon, because a continuation may contain one and would
        // otherwise be taken for a new field.
        if ((line.front() == ' ' || line.front() == '\t') && !transfer.fields.empty()) {
            // An obsolete folded line continues the previous value.
            transfer.fields.back().second += ' ';
            transfer.fields.back().second += trim(line);
            return length;
        }
        // Splits at the first colon only, so a value such as a URL keeps its own colons. A line
        // without a colon is skipped.
        auto colon = line.find(':');
        if (colon != std::string_view::npos)
            transfer.fields.emplace_back(
                std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
        return length;
    }

    static size_t write(char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<SessionEngine::Transfer*>(user);
        const size_t length = size * count;
        if (transfer.failure)
            return 0;
        // On a pause libcurl keeps this chunk and offers it again later, so nothing may be
        // counted, cached or delivered before this test. The mark is checked before the chunk is
        // added, so inFlight can pass it by up to one chunk.
        if (transfer.phase != Phase::Streaming || transfer.inFlight >= highWaterBytes) {
            transfer.receivePaused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        transfer.lastActivity = Clock::now();
        transfer.cache.bodyReceived(data, length);
        transfer.engine->deliverData(transfer, data, length);
        return length;
    }

    static size_t read(char* buffer, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<SessionEngine::Transfer*>(user);
        size_t got = std::fread(buffer, size, count, transfer.bodyFile.get());
        // fread returns 0 both at the end of the file and on an error. Only an error aborts; a
        // plain 0 tells libcurl the body is finished.
        if (got == 0 && std::ferror(transfer.bodyFile.get()))
            return CURL_READFUNC_ABORT;
        return got;
    }

    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
    {
        auto& transfer = *static_cast<SessionEngine::Transfer*>(user);
        // libcurl calls this even when nothing moves, so only a changed upload total counts as
        // activity. Received bytes are noted by the header and write callbacks.
        if (uploaded != transfer.uploaded) {
            transfer.uploaded = uploaded;
            transfer.lastActivity = Clock::now();
        }
        return 0;
    }

    // Adds the session's extra authorities to the store libcurl already filled
    // from the system: trust can only grow by what the configuration names.
    static CURLcode sslContext(CURL*, void* sslContext, void* user)
    {
        const auto& path = *static_cast<const std::string*>(user);
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
        // X509_STORE_load_file returns 1 on success. Anything else fails the connection instead of
        // going on without the configured authorities.
        if (!store || X509_STORE_load_file(store, path.c_str()) != 1)
            return CURLE_SSL_CACERT_BADFILE;
        return CURLE_OK;
    }
};

// Sets up the easy handle of one hop from its request. Returns the error the
// task fails with when that is impossible.
static std::optional<URLError> configureEasy(SessionEngine::Transfer& transfer, const std::string& trustedCAFile)
{
    ensureCurlInitialized();
    transfer.easy.reset(curl_easy_init());
    CURL* easy = transfer.easy.get();
    if (!easy)
        return URLError::make(URLErrorCode::Unknown, "out of memory");
    const MutableURLRequest& request = transfer.request;
    bool ok = true;
    // Once one option fails, the later calls are skipped and `ok` stays false, so one test covers
    // a whole run of options.
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };

    set(CURLOPT_URL, request.url().c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
    set(CURLOPT_HEADERFUNCTION, &TransferCallbacks::header);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    set(CURLOPT_WRITEFUNCTION, &TransferCallbacks::write);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::progress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    if (!mayBeResent(request.HTTPMethod())) {
        set(CURLOPT_FRESH_CONNECT, 1L);
        set(CURLOPT_FORBID_REUSE, 1L);
    }
    // Tested before the authority options are set, so that a failure there can be reported as
    // SecureConnectionFailed.
    if (!ok)
        return URLError::make(URLErrorCode::Unknown, "libcurl refused the transfer options");
    // libcurl stores the address of `trustedCAFile` and hands it to sslContext at connection time,
    // so the caller must pass a string that outlives the hop.
    if (!trustedCAFile.empty()) {
        set(CURLOPT_SSL_CTX_FUNCTION, &TransferCallbacks::sslContext);
        set(CURLOPT_SSL_CTX_DATA, static_cast<const void*>(&trustedCAFile));
        if (!ok)
            return URLError::make(URLErrorCode::SecureConnectionFailed, "cannot add trusted authorities");
    }

    const std::string& method = request.HTTPMethod();
    if (method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else if (request.hasBody() || method == "POST") {
        set(CURLOPT_POST, 1L);
        // CURLOPT_POST is used for every request with a body, and for a POST without one, which
        // then announces a length of 0.
        if (!request.HTTPBodyFile().empty()) {
            // Opened anew for each hop, so a 307 or 308 that repeats the upload reads the file
            // from its start.
            transfer.bodyFile.reset(std::fopen(request.HTTPBodyFile().c_str(), "rb"));
            struct stat info { };
            if (!transfer.bodyFile) {
                return URLError::make(
                    errno == ENOENT ? URLErrorCode::FileDoesNotExist : URLErrorCode::NoPermissionsToReadFile,
                    "cannot open the body file " + request.HTTPBodyFile());
            }
            // Checks the opened file rather than the path, so the type and the announced size
            // belong to the file that is read.
            if (fstat(fileno(transfer.bodyFile.get()), &info) != 0 || !S_ISREG(info.st_mode))
                return URLError::make(URLErrorCode::NoPermissionsToReadFile,
                    "the body file is not a regular file: " + request.HTTPBodyFile());
            set(CURLOPT_READFUNCTION, &TransferCallbacks::read);
            set(CURLOPT_READDATA, static_cast<void*>(&transfer));
            set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(info.st_size));
        } else {
            // A null POSTFIELDS would make libcurl ask the read callback for the body, so an empty
            // body needs a real pointer. libcurl does not copy this data: the static array and the
            // vector inside transfer.request both outlive the easy handle.
            static const char empty[] = "";
            const auto& body = request.HTTPBody();
            set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body ? body->size() : 0));
            set(CURLOPT_POSTFIELDS, body && !body->empty() ? reinterpret_cast<const char*>(body->data()) : empty);
        }
        // Replaces only the method word on the request line; a PUT with a body still uses the POST
        // machinery above.
        if (method != "POST")
            set(CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET") {
        set(CURLOPT_HTTPGET, 1L);
    } else {
        set(CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // Field names and values were checked when set, so they go out verbatim.
    // "Name;" is libcurl's way to send a field with an empty value.
    CurlSlist list;
    auto append = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (!grown) {
            ok = false;
            return;
        }
        // The list keeps its head; only an empty list gets a new one.
        (void)list.release();
        // Without the release(), this reset would free the list that has just been grown.
        list.reset(grown);
    };
    for (const auto& [name, value] : request.allHTTPHeaderFields())
        append(value.empty() ? name + ";" : name + ": " + value);
    for (const auto& [name, value] : transfer.cache.conditionalHeaders())
        append(name + ": " + value);
    // A line with a name and colon but no value makes libcurl leave that field out. An Expect
    // field set by the caller is kept.
    if (!request.valueForHTTPHeaderField("Expect"))
        append("Expect:"); // no 100-continue round trip before a body
    // The list moves into the transfer before libcurl gets its pointer, because the local owner
    // ends with this function.
    transfer.headerList = std::move(list);
    set(CURLOPT_HTTPHEADER, transfer.headerList.get());
    if (!ok)
        return URLError::make(URLErrorCode::Unknown, "libcurl refused the request");
    return std::nullopt;
}

SessionEngine::SessionEngine(
    URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate, DispatchQueue& queue)
    : m_configuration(std::move(configuration))
    , m_delegate(std::move(delegate))
    , m_delegateQueue(queue)
{
    ensureCurlInitialized();
    m_multi.reset(curl_multi_init());
    VOREL_ASSERT(m_multi && "curl_multi_init failed: out of memory");
    // Started last, since run() uses the multi handle at once.
    m_thread = std::thread([this] { run(); });
}

// Joins the transfer thread, so the last reference must not be dropped on that thread. It can be
// dropped on the delegate queue, where answer handlers hold a reference for a moment.
SessionEngine::~SessionEngine()
{
    invalidateAndCancel();
}

std::shared_ptr<URLSessionDataTask> SessionEngine::makeTask(const MutableURLRequest& request)
{
    auto task = std::make_shared<URLSessionDataTask>(weak_from_this(), m_nextIdentifier++, request);
    // Registering the task lets stop() report a cancellation for one that was never resumed.
    // Commands run in posting order, so this one comes before a resume or cancel posted after
    // makeTask returns.
    post([this, task] { m_suspended.emplace(task->taskIdentifier(), task); });
    return task;
}

void SessionEngine::resumeTask(std::shared_ptr<URLSessionDataTask> task)
{
    // The task's state is examined in start(), on the transfer thread, so a second resume is
    // ignored there.
    post([this, task = std::move(task)]() mutable { start(std::move(task)); });
}

void SessionEngine::cancelTask(std::shared_ptr<URLSessionDataTask> task)
{
    post([this, task = std::move(task)] { cancel(task); });
}

void SessionEngine::invalidateAndCancel()
{
    // Callers take turns. A later one waits until the first has joined the thread, then finds it
    // no longer joinable and returns.
    std::lock_guard invalidating(m_invalidateMutex);
    if (!m_thread.joinable())
        return;
    VOREL_ASSERT(std::this_thread::get_id() != m_thread.get_id()
        && "a session cannot be invalidated from its own transfer thread");
    {
        std::lock_guard lock(m_commandMutex);
        // Closing the list and adding stop() under one lock makes stop() the last command ever
        // run, so nothing can start a transfer after it.
        m_acceptingCommands = false;
        m_commands.push_back([this] { stop(); });
    }
    curl_multi_wakeup(m_multi.get());
    m_thread.join();
    // Released only after the join, as the transfer thread reads it. Callbacks already on the
    // delegate queue hold their own copies.
    m_delegate.reset();
}

// Hands work to the transfer thread, which alone touches the transfers and the multi handle's
// transfers. After invalidation the command is silently dropped.
void SessionEngine::post(std::function<void()> command)
{
    {
        std::lock_guard lock(m_commandMutex);
        if (!m_acceptingCommands)
            return;
        m_commands.push_back(std::move(command));
    }
    // A wake-up sent while no poll is under way makes the next poll return at once, so a command
    // added just before polling is not left waiting.
    curl_multi_wakeup(m_multi.get());
}

// The order within a round matters: commands may add handles that perform then drives, and
// finished transfers are read before time-outs are checked, so one that ended in this round is not
// reported as timed out.
void SessionEngine::run()
{
    while (!m_stopped) {
        runCommands();
        if (m_stopped)
            break;
        int running = 0;
        curl_multi_perform(m_multi.get(), &running);
        readMessages();
        expireTransfers();
        curl_multi_poll(m_multi.get(), nullptr, 0, int(pollWaitMilliseconds()), nullptr);
    }
}

void SessionEngine::runCommands()
{
    std::deque<std::function<void()>> commands;
    {
        std::lock_guard lock(m_commandMutex);
        // The batch runs without the lock, so other threads can post meanwhile. What they add
        // waits for the next round.
        commands.swap(m_commands);
    }
    for (auto& command : commands)
        command();
}

void SessionEngine::readMessages()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Copied before onTransferDone, which removes the handle from the multi handle; the
        // message is not valid after that.
        CURLcode result = message->data.result;
        void* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (transfer)
            onTransferDone(*static_cast<Transfer*>(transfer), result);
    }
}

void SessionEngine::expireTransfers()
{
    const auto now = Clock::now();
    // Collected first because complete() erases from m_transfers, which would invalidate the loop
    // over it. The pointers stay good, as completing one transfer does not destroy another.
    std::vector<std::pair<Transfer*, URLError>> expired;
    for (auto& [id, transfer] : m_transfers) {
        // The total limit applies in every phase, so a task whose delegate never answers still
        // ends here.
        if (now >= transfer->deadline)
            expired.emplace_back(transfer.get(), URLError::make(URLErrorCode::TimedOut, "timed out (total time-out)"));
        else if (transfer->isWaitingOnServer() && now - transfer->lastActivity >= transfer->idleTimeout)
            expired.emplace_back(transfer.get(), URLError::make(URLErrorCode::TimedOut));
    }
    for (auto& [transfer, error] : expired)
        complete(*transfer, std::move(error));
}

long SessionEngine::pollWaitMilliseconds() const
{
    const auto now = Clock::now();
    long wait = maxPollMilliseconds;
    auto until = [&](Clock::time_point when) {
        // Rounded up, so 0.4 ms left becomes 1 ms. Rounding down would give waits of 0 and spin
        // until the time is reached.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now);
        // The wait can only shrink: with 250 ms and then 5000 ms left it stays at 250, and a
        // moment already past makes it 0.
        wait = std::clamp<long>(long(left.count()), 0, wait);
    };
    for (const auto& [id, transfer] : m_transfers) {
        until(transfer->deadline);
        if (transfer->isWaitingOnServer())
            until(transfer->lastActivity + transfer->idleTimeout);
    }
    return wait;
}

void SessionEngine::start(std::shared_ptr<URLSessionDataTask> task)
{
    // Ignores a repeated resume, and a resume that arrives after a cancel.
    if (task->state() != URLSessionDataTask::State::Suspended)
        return;
    m_suspended.erase(task->taskIdentifier());
    task->setState(URLSessionDataTask::State::Running);

    auto transfer = std::make_unique<Transfer>();
    transfer->engine = this;
    transfer->task = std::move(task);
    transfer->request = transfer->task->originalRequest();
    double seconds = transfer->request.timeoutInterval() > 0 ? transfer->request.timeoutInterval()
                                                             : m_configuration.timeoutIntervalForRequest();
    transfer->idleTimeout = durationOf(seconds);
    transfer->deadline = Clock::now() + durationOf(m_configuration.timeoutIntervalForResource());
    // Taken before the pointer moves into the map; the object itself stays where it is.
    Transfer& started = *transfer;
    m_transfers.emplace(started.task->taskIdentifier(), std::move(transfer));
    // Must stay last: a bad URL completes the task inside this call and destroys the transfer.
    beginHop(started);
}

// Runs on the transfer thread, after any earlier resume command. A suspended task has no Transfer
// yet, so its completion is posted directly; a completed one is left alone, so the delegate is not
// told twice.
void SessionEngine::cancel(const std::shared_ptr<URLSessionDataTask>& task)
{
    switch (task->state()) {
    case URLSessionDataTask::State::Completed:
        return;
    case URLSessionDataTask::State::Suspended:
        m_suspended.erase(task->taskIdentifier());
        postCompletion(task, URLError::make(URLErrorCode::Cancelled));
        return;
    case URLSessionDataTask::State::Running:
        if (auto found = m_transfers.find(task->taskIdentifier()); found != m_transfers.end())
            complete(*found->second, URLError::make(URLErrorCode::Cancelled));
        return;
    }
}

void SessionEngine::stop()
{
    for (auto& [id, task] : m_suspended)
        postCompletion(task, URLError::make(URLErrorCode::Cancelled));
    m_suspended.clear();
    // complete() erases the entry it is given, so the loop takes the first one until none is left.
    while (!m_transfers.empty())
        complete(*m_transfers.begin()->second, URLError::make(URLErrorCode::Cancelled));
    m_stopped = true;
}

// Returns null when the task has ended or has moved on to a later hop, in which case the answer is
// to be dropped.
SessionEngine::Transfer* SessionEngine::findTransfer(uint64_t id, uint64_t generation)
{
    auto found = m_transfers.find(id);
    if (found == m_transfers.end() || found->second->generation != generation)
        return nullptr;
    return found->second.get();
}

// Starts a hop from transfer.request. It may complete the task and so destroy `transfer`; callers
// must not use the reference afterwards.
void SessionEngine::beginHop(Transfer& transfer)
{
    ParsedURL url;
    if (auto error = parseURL(transfer.request.url(), url)) {
        complete(transfer, std::move(error));
        return;
    }
    transfer.cache = CacheExchange(m_configuration.URLCache(), m_configuration.requestCachePolicy(), transfer.request);
    if (transfer.cache.hasFreshResponse()) {
        // Answered from the cache: the response and body go to the delegate
        // as if they had come from the server, and nothing is fetched.
        transfer.response = transfer.cache.storedResponse();
        // Marks the hop as already ended, so onResponseAnswered delivers the stored body and
        // finishes without touching an easy handle.
        transfer.finishedCode = CURLE_OK;
        askResponseDecision(transfer);
        return;
    }
    // Plain http has no server trust to ask the delegate about, so it connects at once.
    if (url.scheme != "https") {
        connect(transfer);
        return;
    }
    transfer.phase = Phase::Challenge;
    URLAuthenticationChallenge challenge;
    challenge.protectionSpace.host = url.host;
    challenge.protectionSpace.port = url.port;
    std::function<void(URLSessionAuthChallengeDisposition)> handler
        = [weak = weak_from_this(), id = transfer.task->taskIdentifier(), generation = transfer.generation](
              URLSessionAuthChallengeDisposition disposition) {
              if (auto engine = weak.lock())
                  engine->post([engine = engine.get(), id, generation, disposition] {
                      // The command holds a raw pointer on purpose. A shared one could become the
                      // last reference on the transfer thread, where the destructor may not run.
                      // The pointer stays valid because the destructor joins that thread first.
                      engine->onChallengeAnswered(id, generation, disposition);
                  });
          };
    m_delegateQueue.async([delegate = m_delegate, challenge, handler = once(std::move(handler))] {
        delegate->URLSessionDidReceiveChallengeCompletionHandler(challenge, handler);
    });
}

void SessionEngine::onChallengeAnswered(uint64_t id, uint64_t generation, URLSessionAuthChallengeDisposition answer)
{
    Transfer* transfer = findTransfer(id, generation);
    if (!transfer || transfer->phase != Phase::Challenge)
        return;
    // Any answer but a cancel connects. configureEasy switches certificate checks on regardless,
    // so the delegate cannot turn them off here.
    if (answer == URLSessionAuthChallengeDisposition::CancelAuthenticationChallenge)
        complete(*transfer, URLError::make(URLErrorCode::Cancelled));
    else
        connect(*transfer);
}

void SessionEngine::connect(Transfer& transfer)
{
    if (auto error = configureEasy(transfer, m_configuration.additionalTrustedCAFile())) {
        complete(transfer, std::move(error));
        return;
    }
    if (curl_multi_add_handle(m_multi.get(), transfer.easy.get()) != CURLM_OK) {
        complete(transfer, URLError::make(URLErrorCode::Unknown, "libcurl refused the transfer"));
        return;
    }
    // Made only after the add succeeded, so resetting it never removes a handle that was not
    // attached.
    transfer.attachment = CurlAttachment(m_multi.get(), transfer.easy.get());
    transfer.phase = Phase::Headers;
    // The idle clock starts here, so time the delegate spent on the challenge is not counted.
    transfer.lastActivity = Clock::now();
}

// Runs inside libcurl's header callback, so it must not call complete(). Returning false makes the
// callback abort the hop, and readMessages later reports the failure stored here.
bool SessionEngine::onHeadersComplete(Transfer& transfer)
{
    transfer.response = transfer.cache.responseReceived(
        HTTPURLResponse(transfer.request.url(), transfer.status, std::move(transfer.fields)));
    // Gives the moved-from list a known empty state.
    transfer.fields.clear();
    auto location = transfer.response.valueForHTTPHeaderField("Location");
    // A redirect status without a Location, or with one that cannot be resolved, leaves the target
    // empty and is treated as an ordinary response.
    std::string target = isRedirectStatus(transfer.status) && location
        ? resolveLocation(transfer.request.url(), *location)
        : std::string();
    if (target.empty()) {
        askResponseDecision(transfer);
        return true;
    }
    if (transfer.redirects >= maxRedirects) {
        transfer.failure = URLError::make(URLErrorCode::HTTPTooManyRedirects);
        return false;
    }
    transfer.phase = Phase::RedirectDecision;
    MutableURLRequest next = redirectedRequest(transfer.request, transfer.status, std::move(target));
    std::function<void(std::optional<MutableURLRequest>)> handler
        = [weak = weak_from_this(), id = transfer.task->taskIdentifier(), generation = transfer.generation](
              std::optional<MutableURLRequest> request) {
              if (auto engine = weak.lock())
                  engine->post([engine = engine.get(), id, generation, request = std::move(request)]() mutable {
                      engine->onRedirectAnswered(id, generation, std::move(request));
                  });
          };
    m_delegateQueue.async([delegate = m_delegate, task = transfer.task, response = transfer.response,
                              next = std::move(next), handler = once(std::move(handler))] {
        delegate->URLSessionTaskWillPerformHTTPRedirectionNewRequestCompletionHandler(*task, response, next, handler);
    });
    // The hop stays attached while the delegate decides; body bytes that arrive meanwhile pause it
    // in the write callback.
    return true;
}

// Shared by network replies, cached replies and refused redirects. The queued call takes copies of
// the task pointer and response, because the transfer may be gone when it runs.
void SessionEngine::askResponseDecision(Transfer& transfer)
{
    transfer.phase = Phase::ResponseDecision;
    std::function<void(URLSessionResponseDisposition)> handler
        = [weak = weak_from_this(), id = transfer.task->taskIdentifier(), generation = transfer.generation](
              URLSessionResponseDisposition disposition) {
              if (auto engine = weak.lock())
                  engine->post([engine = engine.get(), id, generation, disposition] {
                      engine->onResponseAnswered(id, generation, disposition);
                  });
          };
    m_delegateQueue.async([delegate = m_delegate, task = transfer.task, response = transfer.response,
                              handler = once(std::move(handler))] {
        delegate->URLSessionDataTaskDidReceiveResponseCompletionHandler(*task, response, handler);
    });
}

void SessionEngine::onResponseAnswered(uint64_t id, uint64_t generation, URLSessionResponseDisposition answer)
{
    Transfer* transfer = findTransfer(id, generation);
    if (!transfer || transfer->phase != Phase::ResponseDecision)
        return;
    if (answer == URLSessionResponseDisposition::Cancel) {
        complete(*transfer, URLError::make(URLErrorCode::Cancelled));
        return;
    }
    // Set before receiving resumes; otherwise the write callback would see the old phase and pause
    // again.
    transfer->phase = Phase::Streaming;
    transfer->lastActivity = Clock::now();
    // Queued before the completion below, so the delegate gets the stored body first.
    if (auto body = transfer->cache.takeStoredBody(); body && !body->empty())
        deliverData(*transfer, reinterpret_cast<const char*>(body->data()), body->size());
    // The hop may have ended while the delegate was deciding, as a reply without a body does. Its
    // kept result is acted on now.
    if (transfer->finishedCode)
        finishWithCurlCode(*transfer, *transfer->finishedCode);
    else if (transfer->receivePaused)
        resumeReceiving(*transfer);
}

void SessionEngine::onRedirectAnswered(uint64_t id, uint64_t generation, std::optional<MutableURLRequest> request)
{
    Transfer* transfer = findTransfer(id, generation);
    if (!transfer || transfer->phase != Phase::RedirectDecision)
        return;
    if (!request) {
        // Refused: the redirect response is the answer, body and all.
        askResponseDecision(*transfer);
        return;
    }
    // The old handle must go before the request is replaced, since libcurl may still point into
    // that request's body.
    transfer->resetHop();
    transfer->redirects++;
    transfer->generation++;
    transfer->request = std::move(*request);
    beginHop(*transfer);
}

void SessionEngine::deliverData(Transfer& transfer, const char* bytes, size_t size)
{
    transfer.inFlight += size;
    // libcurl's buffer is valid only during the callback, while the delegate reads the bytes later
    // on its queue.
    std::vector<uint8_t> copy(bytes, bytes + size);
    m_delegateQueue.async(
        [delegate = m_delegate, task = transfer.task, copy = std::move(copy), weak = weak_from_this()] {
            delegate->URLSessionDataTaskDidReceiveData(*task, copy);
            // Reported only after the delegate has returned, so a slow delegate keeps the bytes
            // counted and holds the server back.
            if (auto engine = weak.lock())
                engine->post([engine = engine.get(), id = task->taskIdentifier(), size = copy.size()] {
                    engine->onDataConsumed(id, size);
                });
        });
}

void SessionEngine::onDataConsumed(uint64_t id, size_t size)
{
    auto found = m_transfers.find(id);
    if (found == m_transfers.end())
        return;
    Transfer& transfer = *found->second;
    // The minimum keeps the unsigned count from wrapping below zero.
    transfer.inFlight -= std::min(size, transfer.inFlight);
    // A transfer paused while a decision is pending is not resumed here; onResponseAnswered does
    // that.
    if (transfer.phase == Phase::Streaming && transfer.receivePaused && transfer.inFlight <= lowWaterBytes)
        resumeReceiving(transfer);
}

void SessionEngine::resumeReceiving(Transfer& transfer)
{
    // Cleared before the call below, because curl_easy_pause may run the write callback at once
    // and that may set it again.
    transfer.receivePaused = false;
    transfer.lastActivity = Clock::now();
    if (curl_easy_pause(transfer.easy.get(), CURLPAUSE_CONT) != CURLE_OK)
        complete(transfer, URLError::make(URLErrorCode::Unknown, "cannot resume the transfer"));
}

void SessionEngine::onTransferDone(Transfer& transfer, CURLcode code)
{
    // The hop is over; waiting for the delegate does not need libcurl any more.
    transfer.attachment.reset();
    // The delegate has not answered yet, so the result is kept and completion waits for
    // onResponseAnswered. If a redirect is followed instead, resetHop discards it.
    if (transfer.phase == Phase::ResponseDecision || transfer.phase == Phase::RedirectDecision) {
        transfer.finishedCode = code;
        return;
    }
    finishWithCurlCode(transfer, code);
}

void SessionEngine::finishWithCurlCode(Transfer& transfer, CURLcode code)
{
    // A stored failure names the real cause, whereas the code only says that a callback aborted.
    if (transfer.failure)
        complete(transfer, transfer.failure);
    else if (code != CURLE_OK)
        complete(transfer, errorForCurlCode(code));
    else
        complete(transfer, std::nullopt);
}

// Ends a running task, whatever the outcome. The transfer is destroyed in here, so callers must
// return without using it, and it must not be called from a libcurl callback.
void SessionEngine::complete(Transfer& transfer, std::optional<URLError> error)
{
    // Keeps the task alive past the erase below, which destroys the transfer that held it.
    auto task = transfer.task;
    if (!error)
        transfer.cache.succeeded();
    // Destroys the transfer, detaching its easy handle from the multi handle.
    m_transfers.erase(task->taskIdentifier());
    postCompletion(std::move(task), std::move(error));
}

void SessionEngine::postCompletion(std::shared_ptr<URLSessionDataTask> task, std::optional<URLError> error)
{
    // Set before the callback is queued, so a later resume or cancel command finds the task
    // completed and does nothing.
    task->setState(URLSessionDataTask::State::Completed);
    m_delegateQueue.async([delegate = m_delegate, task = std::move(task), error = std::move(error)] {
        delegate->URLSessionTaskDidCompleteWithError(*task, error);
    });
}

} // namespace vorel::platform
