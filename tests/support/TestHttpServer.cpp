// The loopback server, on Boost.Beast's synchronous API with one thread per
// connection (LoopbackListener): blocking code reads like the protocol, and a
// stall is simply a thread waiting on a condition variable.
// This is the only file that includes Beast (it compiles slowly).
#include "tests/support/TestHttpServer.h"

#include "tests/support/LoopbackListener.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace vorel::test {

namespace net = boost::asio;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

// Header names are compared without regard to case, as HTTP requires.
static bool sameName(std::string_view a, std::string_view b)
{
    return boost::beast::iequals(
        boost::beast::string_view(a.data(), a.size()), boost::beast::string_view(b.data(), b.size()));
}

// Returns the first match when a header was sent more than once.
std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

TestResponse TestResponse::withBody(std::string body, unsigned status)
{
    TestResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

TestResponse TestResponse::redirectTo(std::string location, unsigned status)
{
    TestResponse response;
    response.status = status;
    response.headers.emplace_back("Location", std::move(location));
    response.body = "redirecting";
    return response;
}

// Applies "Range: bytes=N-" or "bytes=N-M" to a full 200 response.
static void applyRange(const RecordedRequest& request, TestResponse& response)
{
    // A Range that is not understood leaves the full 200 response as it is, which HTTP allows.
    auto range = request.header("Range");
    if (!range || request.method != "GET" || response.status != 200 || !response.honoursRange)
        return;
    std::string_view spec = *range;
    if (!spec.starts_with("bytes=") || spec.find(',') != std::string_view::npos)
        return;
    spec.remove_prefix(6);
    auto dash = spec.find('-');
    // A start is required, so the suffix form "bytes=-500" gets the whole body.
    if (dash == std::string_view::npos || dash == 0)
        return;
    // The preset end serves the open form: "bytes=4-" has nothing after the dash, so last keeps
    // the final index.
    uint64_t first = 0, last = response.body.size() ? response.body.size() - 1 : 0;
    if (std::from_chars(spec.data(), spec.data() + dash, first).ec != std::errc())
        return;
    if (dash + 1 < spec.size()
        && std::from_chars(spec.data() + dash + 1, spec.data() + spec.size(), last).ec != std::errc())
        return;
    const uint64_t size = response.body.size();
    // Also taken for an empty body, which has no byte to start from.
    if (first >= size) {
        response.status = 416;
        response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        response.body.clear();
        return;
    }
    // An end past the body is cut back: for 10 bytes, "bytes=4-99" becomes "bytes 4-9/10" and
    // sends 6 bytes.
    last = std::min(last, size - 1);
    response.status = 206;
    response.headers.emplace_back(
        "Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    response.body = response.body.substr(first, last - first + 1);
}

// Holds the state that the connection threads share with the test's thread. The mutex guards
// everything but the listener, and it is not held while a handler runs or a socket is read or
// written.
struct TestHttpServer::Impl {
    explicit Impl(const TestServerCertificate* certificate)
        : listener([this](tcp::socket& socket) { serveConnection(socket); }, certificate)
    {
    }

    mutable std::mutex mutex;
    // Signalled both by a release and by stop(), so each wait checks for itself which one it was.
    std::condition_variable stallReleased;
    // A count rather than a flag: each response compares it with the value at its own recording,
    // so an old release does not free later stalls and nothing has to be reset.
    uint64_t releaseCount { 0 };
    size_t connectionCount { 0 };
    bool stopping { false };
    std::map<std::string, TestHandler> routes;
    std::vector<RecordedRequest> received;
    // Last, so that everything its connection threads use exists before it listens.
    LoopbackListener listener;

    // Runs on the connection's own thread until the connection ends. Connections are numbered from
    // 1.
    void serveConnection(tcp::socket& socket)
    {
        size_t connection = 0;
        {
            std::lock_guard lock(mutex);
            connection = ++connectionCount;
        }
        if (!listener.tls()) {
            serve(socket, connection);
            return;
        }
        ssl::stream<tcp::socket&> stream(socket, *listener.tls());
        boost::system::error_code error;
        stream.handshake(ssl::stream_base::server, error);
        // After a failed handshake the connection ends with no request recorded, though it has
        // used up a number.
        if (!error)
            serve(stream, connection);
    }

    // `releasesBefore` is the release count when the request was recorded: a
    // release from then on (a test seeing the request, or the handler itself)
    // lets this response's stall go, even before the stall begins.
    TestResponse respond(const RecordedRequest& request, uint64_t& releasesBefore)
    {
        TestHandler handler;
        {
            std::lock_guard lock(mutex);
            // Read under the same lock that records the request, so whoever sees the request in
            // requests() and then releases is sure to raise the count above this value.
            releasesBefore = releaseCount;
            received.push_back(request);
            // The full target is tried first, then the one without its query, so a route for
            // "/a?x=1" takes precedence over one for "/a".
            auto found = routes.find(request.target);
            if (found == routes.end())
                found = routes.find(request.target.substr(0, request.target.find('?')));
            if (found != routes.end())
                handler = found->second;
        }
        // The handler was copied out and runs without the lock, so it may itself call route(),
        // requests() or releaseStalls(), which take the same mutex.
        TestResponse response = handler ? handler(request) : TestResponse::withBody("not found", 404);
        applyRange(request, response);
        return response;
    }

    // Answers requests one after another on a plain or TLS stream until the client leaves,
    // keep-alive ends or a fault closes the connection.
    template <typename Stream> void serve(Stream& stream, size_t connection)
    {
        // Lives across requests because a read can already take in bytes of the next one.
        boost::beast::flat_buffer buffer;
        for (size_t served = 1;; ++served) {
            http::request_parser<http::string_body> parser;
            // Raises the parser's default limit to 256 MiB for large uploads.
            parser.body_limit(256 << 20);
            boost::system::error_code error;
            http::read(stream, buffer, parser, error);
            // Covers a client that closed the connection as well as a malformed request; neither
            // is recorded.
            if (error)
                return;
            const auto& message = parser.get();
            RecordedRequest request;
            request.method = std::string(message.method_string());
            request.target = std::string(message.target());
            for (const auto& field : message)
                request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
            request.body = message.body();
            request.connection = connection;
            request.onConnection = served;
            uint64_t releasesBefore = 0;
            TestResponse response = respond(request, releasesBefore);
            if (!send(stream, request, response, releasesBefore, message.version(), message.keep_alive())
                || !message.keep_alive())
                return;
        }
    }

    // Writes the response; false when the connection must close after it.
    template <typename Stream>
    bool send(Stream& stream, const RecordedRequest& request, const TestResponse& response, uint64_t releasesBefore,
        unsigned version, bool keepAlive)
    {
        if (response.fault == TestResponse::Fault::ResetWithoutReply) {
            // No lingering: closing the socket then sends a reset, not a FIN.
            boost::system::error_code ignored;
            boost::beast::get_lowest_layer(stream).set_option(net::socket_base::linger(true, 0), ignored);
            return false;
        }
        // CloseAfterReply sends everything and differs from None only in closing afterwards.
        const bool wholeBody
            = response.fault == TestResponse::Fault::None || response.fault == TestResponse::Fault::CloseAfterReply;
        http::response<http::empty_body> head(http::status(response.status), version);
        bool hasLength = false;
        for (const auto& [name, value] : response.headers) {
            // insert() keeps repeated names, such as several Set-Cookie headers, where set() would
            // replace the earlier one.
            head.insert(name, value);
            hasLength = hasLength || sameName(name, "Content-Length");
        }
        const bool bodyless = response.status == 204 || response.status == 304 || response.status < 200;
        // The length is that of the full body even when a fault cuts it short, so the client can
        // tell that bytes are missing. A Content-Length scripted by the test is left alone, and an
        // endless body announces none.
        if (!hasLength && !bodyless && response.fault != TestResponse::Fault::Endless)
            head.set(http::field::content_length, std::to_string(response.body.size()));
        // Faults that cut or delay the body announce the close. CloseAfterReply does not, so the
        // client may expect to reuse a connection that then goes away.
        head.keep_alive(keepAlive && wholeBody);
        http::response_serializer<http::empty_body> serializer(head);
        boost::system::error_code error;
        // The header goes out on its own and the body is written raw below, which lets a fault
        // split it at any byte.
        http::write_header(stream, serializer, error);
        if (error)
            return false;
        // A HEAD reply keeps its Content-Length but sends no body; any fault still closes the
        // connection.
        if (request.method == "HEAD" || bodyless)
            return response.fault == TestResponse::Fault::None;

        std::string_view body = response.body;
        // How much is sent before the fault sets in; an offset beyond the body means all of it.
        size_t first = wholeBody ? body.size() : std::min(response.faultOffset, body.size());
        net::write(stream, net::buffer(body.data(), first), error);
        if (error)
            return false;
        switch (response.fault) {
        case TestResponse::Fault::None:
            return true;
        case TestResponse::Fault::DropAfter:
        case TestResponse::Fault::ResetWithoutReply:
        case TestResponse::Fault::CloseAfterReply:
            return false;
        case TestResponse::Fault::StallAfter: {
            std::unique_lock lock(mutex);
            // Returns at once if a release came after the request was recorded but before this
            // wait began.
            stallReleased.wait(lock, [&] { return stopping || releaseCount != releasesBefore; });
            if (stopping)
                return false;
            // Unlocked before writing, since a slow client would otherwise hold up every other
            // connection.
            lock.unlock();
            net::write(stream, net::buffer(body.data() + first, body.size() - first), error);
            return false;
        }
        case TestResponse::Fault::TrickleAfter:
            for (size_t at = first; at < body.size() && !error; ++at) {
                std::unique_lock lock(mutex);
                // Waits out the interval before each byte. A release wakes this wait but does not
                // end it, as only stop() satisfies the condition.
                if (stallReleased.wait_for(
                        lock, std::chrono::milliseconds(response.trickleMilliseconds), [&] { return stopping; }))
                    return false;
                lock.unlock();
                net::write(stream, net::buffer(body.data() + at, 1), error);
            }
            return false;
        case TestResponse::Fault::Endless:
            // Repeats the body until the client goes away or the server stops. An empty body ends
            // at once, as it would loop without ever writing.
            while (!error && !body.empty()) {
                {
                    std::lock_guard lock(mutex);
                    if (stopping)
                        return false;
                }
                net::write(stream, net::buffer(body.data(), body.size()), error);
            }
            return false;
        }
        return false;
    }

    // A second call returns at once, so a test may stop the server itself before the destructor
    // does.
    void stop()
    {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            // Set under the mutex, so a thread that has just checked the flag and is about to wait
            // cannot miss the notification.
            stopping = true;
        }
        // Stalled and trickling responses give up first; the listener's stop
        // then wakes whatever is blocked on a socket.
        stallReleased.notify_all();
        // Called without the mutex, which connection threads still need on their way out.
        listener.stop();
    }
};

// Without a certificate the server speaks plain HTTP.
TestHttpServer::TestHttpServer()
    : m_impl(std::make_unique<Impl>(nullptr))
{
}

TestHttpServer::TestHttpServer(const TestServerCertificate& certificate)
    : m_impl(std::make_unique<Impl>(&certificate))
{
}

TestHttpServer::~TestHttpServer()
{
    stop();
}

uint16_t TestHttpServer::port() const
{
    return m_impl->listener.port();
}

std::string TestHttpServer::url(std::string_view path) const
{
    return m_impl->listener.url("http", "https", path);
}

void TestHttpServer::route(std::string target, TestResponse response)
{
    // The handler keeps the response and returns a copy for each request, so applyRange() can cut
    // one copy without changing the next.
    route(std::move(target), [response = std::move(response)](const RecordedRequest&) { return response; });
}

// Replaces an existing route for the target; requests already being answered keep the handler they
// copied.
void TestHttpServer::route(std::string target, TestHandler handler)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->routes[std::move(target)] = std::move(handler);
}

// Returns a copy, so the caller can go through it while new requests arrive.
std::vector<RecordedRequest> TestHttpServer::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->received;
}

// Frees the stalls of requests recorded so far; one recorded later stalls until the next release.
void TestHttpServer::releaseStalls()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->releaseCount++;
    }
    m_impl->stallReleased.notify_all();
}

void TestHttpServer::stop()
{
    m_impl->stop();
}

} // namespace vorel::test
