// A loopback HTTP/1.1 server for network tests, plain or over TLS, on
// 127.0.0.1 with an ephemeral port. Tests register routes (a fixed response or
// a handler), then read back every request the server received, with the
// connection it came on. Responses can honour "Range", drop the connection,
// stall or trickle part-way through the body, never end, reset the connection
// instead of answering, or close a connection they said would stay open; a stalled response waits until the test
// releases it or the server stops, so no test depends on how long anything takes. Stopping joins every thread.
#pragma once

#include "tests/support/TestCertificateAuthority.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel::test {

using TestHeaders = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string target;
    TestHeaders headers;
    std::string body;
    // The connection it came on (1 for the server's first, and so on), and
    // its place there (1 for the connection's first request).
    size_t connection { 0 };
    size_t onConnection { 0 };

    // The first header of that name (any case), or nullopt.
    std::optional<std::string> header(std::string_view name) const;
};

struct TestResponse {
    enum class Fault {
        None,
        DropAfter, // send `faultOffset` body bytes, then close the connection
        StallAfter, // send `faultOffset` body bytes, then wait for release or stop
        TrickleAfter, // send `faultOffset` body bytes, then one byte every `trickleMilliseconds`
        Endless, // no length: send the body over and over until the client or the server closes
        ResetWithoutReply, // the request was read; reset the connection before a byte of reply
        CloseAfterReply, // the whole response, said to keep the connection open; then close it
    };

    unsigned status { 200 };
    TestHeaders headers;
    std::string body;
    Fault fault { Fault::None };
    size_t faultOffset { 0 };
    unsigned trickleMilliseconds { 100 };
    // A GET with "Range: bytes=N-" or "bytes=N-M" on a 200 response gets 206
    // with that part of the body (416 when it starts past the end).
    bool honoursRange { true };

    static TestResponse withBody(std::string body, unsigned status = 200);
    static TestResponse redirectTo(std::string location, unsigned status = 302);
};

using TestHandler = std::function<TestResponse(const RecordedRequest&)>;

class TestHttpServer {
public:
    // A plain HTTP server, listening when the constructor returns.
    TestHttpServer();
    // An HTTPS server presenting `certificate`.
    explicit TestHttpServer(const TestServerCertificate& certificate);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t port() const;
    // "http://127.0.0.1:<port>" (or https) followed by `path`.
    std::string url(std::string_view path) const;

    // Serves `target` (the request target, path and query, matched exactly,
    // else by its path alone). Unrouted targets get 404. Any thread.
    void route(std::string target, TestResponse response);
    void route(std::string target, TestHandler handler);

    // Every request received so far, in order.
    std::vector<RecordedRequest> requests() const;
    // Lets every stalled response go on (the connection then closes).
    void releaseStalls();
    // Stops listening, ends every connection and joins every thread. Idempotent.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vorel::test
