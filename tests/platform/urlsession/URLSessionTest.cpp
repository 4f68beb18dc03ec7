// The URL-session stand-in against a loopback HTTP server: methods, bodies,
// responses, redirects, failures, time-outs, cancellation and ranges.
#include "platform/urlsession/URLSession.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/platform/urlsession/RecordingDelegate.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vorel::test {
namespace {

// Runs data tasks through a URLSession against a loopback HTTP server and checks both ends: what
// the delegate logged and which requests the server read. A test sets up routes, the configuration
// and the delegate's answers first, since run() builds a session from them and blocks until the
// task completes. Delegate calls go through a serial queue, so the log is read only after a wait
// or a drain. Tests with several cases give each run a new delegate, while the server's request
// list keeps growing for the whole test. The last test needs no fixture and checks what a request
// object accepts.
class URLSessionTest : public testing::Test {
protected:
    // Starts `request` in a fresh session and waits for its completion.
    DelegateLog run(const MutableURLRequest& request)
    {
        // The new session is built before the assignment destroys the one of an earlier run;
        // `task` still holds the earlier task until the next line.
        session = URLSession::sessionWithConfiguration(configuration, delegate, queue);
        task = session->dataTaskWithRequest(request);
        task->resume();
        return delegate->waitForCompletion();
    }
    DelegateLog get(std::string_view path) { return run(MutableURLRequest(server.url(path))); }

    // Members are destroyed in reverse order, so the task and the session go before the delegate,
    // the queue and the server they work with. Keep the session below those when adding members.
    TestHttpServer server;
    std::unique_ptr<DispatchQueue> queueOwner = DispatchQueue::createSerial("test.delegate");
    // Bound once to the object `queueOwner` holds, so `queueOwner` has to be declared first and
    // must not be reset or replaced during a test.
    DispatchQueue& queue = *queueOwner;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    URLSessionConfiguration configuration;
    std::unique_ptr<URLSession> session;
    std::shared_ptr<URLSessionDataTask> task;
};

// The code of the first completion, or 0 when that task ended without an error. With no completion
// logged, at() throws and the test fails there. Later completions are ignored, so tests that care
// about a second one check the size themselves.
URLErrorCode codeOf(const DelegateLog& log)
{
    return log.completions.at(0) ? log.completions.at(0)->code : URLErrorCode(0);
}

TEST_F(URLSessionTest, GetDeliversStatusHeadersInOrderAndBody)
{
    TestResponse response = TestResponse::withBody("hello world");
    // The two X-Test fields are kept apart by another field, so merging repeated names or
    // reordering them would show in the filtered list below.
    response.headers = { { "X-Test", "one" }, { "Content-Type", "text/plain" }, { "X-Test", "two" } };
    server.route("/hello", response);
    MutableURLRequest request(server.url("/hello?x=1"));
    // The value comes first and the field name second, here and in the other calls of this setter.
    ASSERT_TRUE(request.setValueForHTTPHeaderField("abc", "X-Client"));

    DelegateLog log = run(request);

    ASSERT_EQ(log.completions.size(), 1u);
    EXPECT_FALSE(log.completions[0]);
    ASSERT_EQ(log.responses.size(), 1u);
    const HTTPURLResponse& received = log.responses[0];
    EXPECT_EQ(received.statusCode(), 200);
    EXPECT_EQ(received.expectedContentLength(), 11);
    EXPECT_EQ(received.url(), server.url("/hello?x=1"));
    HTTPHeaderFields tests;
    for (const auto& field : received.allHeaderFields()) {
        if (field.first == "X-Test")
            tests.push_back(field);
    }
    EXPECT_EQ(tests, (HTTPHeaderFields { { "X-Test", "one" }, { "X-Test", "two" } }));
    // Asked for in lower case although the server sent "Content-Type": the lookup must ignore
    // case.
    EXPECT_EQ(received.valueForHTTPHeaderField("content-type"), "text/plain");
    EXPECT_EQ(log.body, "hello world");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/hello?x=1");
    EXPECT_EQ(requests[0].header("X-Client"), "abc");
    // The caller set no validators, so the request must not turn conditional by itself; a 304
    // without a body could then come back.
    EXPECT_FALSE(requests[0].header("If-None-Match"));
    EXPECT_FALSE(requests[0].header("If-Modified-Since"));
}

TEST_F(URLSessionTest, EveryMethodIsSentAsGivenWithItsBody)
{
    server.route("/m", TestResponse::withBody("0123456789"));
    struct {
        const char* method;
        std::optional<std::string> body;
        const char* expectedBody;
        // No body and an empty body differ: a POST with an empty string announces "Content-Length:
        // 0", while a GET or DELETE without a body sends no such field at all.
        const char* expectedContentLength; // what the server saw, "" for none
    } cases[] = {
        { "GET", std::nullopt, "0123456789", "" },
        { "HEAD", std::nullopt, "", "" },
        { "POST", std::string("a=1&b=2"), "0123456789", "7" },
        { "POST", std::string(), "0123456789", "0" },
        { "PUT", std::string("put-data"), "0123456789", "8" },
        { "DELETE", std::nullopt, "0123456789", "" },
        { "OPTIONS", std::nullopt, "0123456789", "" },
    };
    size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " body " << c.body.value_or("(none)"));
        delegate = std::make_shared<RecordingDelegate>();
        MutableURLRequest request(server.url("/m"));
        ASSERT_TRUE(request.setHTTPMethod(c.method));
        // Tests whether there is a body, not whether it has bytes: the empty string of the second
        // POST still gets here and is set.
        if (c.body)
            request.setHTTPBody(bytes(*c.body));
        DelegateLog log = run(request);
        EXPECT_FALSE(log.completions.at(0));
        ASSERT_EQ(log.responses.size(), 1u);
        // Holds for HEAD too: the length comes from the response's head, so it is 10 even though
        // no body follows.
        EXPECT_EQ(log.responses[0].expectedContentLength(), 10);
        EXPECT_EQ(log.body, c.expectedBody);
        auto requests = server.requests();
        // The server remembers the requests of earlier cases, so case `index` must have added
        // exactly one, found at position `index`. A request sent twice would break the count.
        ASSERT_EQ(requests.size(), index + 1);
        EXPECT_EQ(requests[index].method, c.method);
        EXPECT_EQ(requests[index].body, c.body.value_or(""));
        EXPECT_EQ(requests[index].header("Content-Length").value_or(""), c.expectedContentLength);
        // A client that sends "Expect: 100-continue" may hold back its body until the server gives
        // an interim answer; none of these requests may ask for that.
        EXPECT_FALSE(requests[index].header("Expect"));
        ++index;
    }
}

TEST_F(URLSessionTest, UploadSendsTheFileAndAMissingFileFails)
{
    TempDir dir;
    // Counts up as "0,1,2,..." until at least 300000 bytes are there, so a lost, repeated or
    // swapped piece of the upload changes the content the server records.
    std::string content;
    for (int i = 0; content.size() < 300000; ++i)
        content += std::to_string(i) + ",";
    writeFile(dir.path() / "upload.bin", content);
    server.route("/upload", TestResponse::withBody("stored"));

    MutableURLRequest request(server.url("/upload"));
    request.setHTTPMethod("PUT");
    request.setHTTPBodyFile((dir.path() / "upload.bin").string());
    DelegateLog log = run(request);
    EXPECT_FALSE(log.completions.at(0));
    EXPECT_EQ(log.body, "stored");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "PUT");
    EXPECT_EQ(server.requests()[0].body, content);

    delegate = std::make_shared<RecordingDelegate>();
    // The same request is used again: it stays a PUT to /upload, and only the body file changes.
    request.setHTTPBodyFile((dir.path() / "missing.bin").string());
    log = run(request);
    EXPECT_EQ(codeOf(log), URLErrorCode::FileDoesNotExist);
    EXPECT_TRUE(log.responses.empty());
    // Still the one request of the first upload: the missing file has to be noticed before
    // anything reaches the server.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(URLSessionTest, ErrorStatusIsAnOrdinaryResponse)
{
    // No route is set for this path, and the server answers it with 404. The task still succeeds;
    // judging the status is left to the delegate's side.
    DelegateLog log = get("/nowhere");
    EXPECT_FALSE(log.completions.at(0));
    ASSERT_EQ(log.responses.size(), 1u);
    EXPECT_EQ(log.responses[0].statusCode(), 404);
    EXPECT_EQ(log.body, "not found");
}

TEST_F(URLSessionTest, DelegateCancellingTheResponseGetsNoBody)
{
    server.route("/body", TestResponse::withBody("secret"));
    // Set before get(), because the answer is needed as soon as the response head arrives.
    // Refusing the response ends the task as Cancelled, not as a success with an empty body.
    delegate->responseAnswer = URLSessionResponseDisposition::Cancel;
    DelegateLog log = get("/body");
    EXPECT_EQ(codeOf(log), URLErrorCode::Cancelled);
    EXPECT_EQ(log.body, "");
}

TEST_F(URLSessionTest, RedirectChainIsOfferedHopByHop)
{
    // The three hops use the three forms of Location: an absolute path, a full URL and a relative
    // reference. "d?q=1" is resolved against /c, which gives /d?q=1.
    server.route("/a", TestResponse::redirectTo("/b", 302));
    server.route("/b", TestResponse::redirectTo(server.url("/c"), 301));
    server.route("/c", TestResponse::redirectTo("d?q=1", 308));
    server.route("/d", TestResponse::withBody("landed"));

    DelegateLog log = get("/a");

    EXPECT_FALSE(log.completions.at(0));
    ASSERT_EQ(log.redirects.size(), 3u);
    EXPECT_EQ(log.redirects[0].status, 302);
    EXPECT_EQ(log.redirects[0].from, server.url("/a"));
    EXPECT_EQ(log.redirects[0].to, server.url("/b"));
    EXPECT_EQ(log.redirects[1].status, 301);
    EXPECT_EQ(log.redirects[1].to, server.url("/c"));
    EXPECT_EQ(log.redirects[2].status, 308);
    EXPECT_EQ(log.redirects[2].to, server.url("/d?q=1"));
    // The redirects were followed, so their own responses are not delivered; only the final 200
    // is, under the URL it came from.
    ASSERT_EQ(log.responses.size(), 1u);
    EXPECT_EQ(log.responses[0].statusCode(), 200);
    EXPECT_EQ(log.responses[0].url(), server.url("/d?q=1"));
    EXPECT_EQ(log.body, "landed");
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(URLSessionTest, RedirectKeepsOrDropsTheBodyByStatus)
{
    // A 303 turns the POST into a GET and drops the body; a 307 repeats the method and the body
    // unchanged.
    server.route("/see-other", TestResponse::redirectTo("/target", 303));
    server.route("/temporary", TestResponse::redirectTo("/target", 307));
    server.route("/target", TestResponse::withBody("ok"));
    struct {
        const char* path;
        const char* method;
        const char* body;
    } cases[] = {
        { "/see-other", "GET", "" },
        { "/temporary", "POST", "payload" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        delegate = std::make_shared<RecordingDelegate>();
        MutableURLRequest request(server.url(c.path));
        request.setHTTPMethod("POST");
        request.setHTTPBody(bytes("payload"));
        DelegateLog log = run(request);
        EXPECT_FALSE(log.completions.at(0));
        EXPECT_EQ(log.body, "ok");
        auto requests = server.requests();
        // Each case adds two requests, the POST and the one to /target, so the list holds two
        // after the first case and four after the second. The last entry is the one to check.
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests.back().target, "/target");
        EXPECT_EQ(requests.back().method, c.method);
        EXPECT_EQ(requests.back().body, c.body);
    }
}

TEST_F(URLSessionTest, RedirectLoopFailsAfterTwentyHops)
{
    server.route("/loop", TestResponse::redirectTo("/loop", 302));
    DelegateLog log = get("/loop");
    EXPECT_EQ(codeOf(log), URLErrorCode::HTTPTooManyRedirects);
    // Twenty redirects are offered and followed, which makes 21 requests with the first. The
    // answer to the 21st is a redirect too, and it fails the task without being offered or
    // delivered as a response.
    EXPECT_EQ(log.redirects.size(), 20u);
    EXPECT_TRUE(log.responses.empty());
    EXPECT_EQ(server.requests().size(), 21u);
}

TEST_F(URLSessionTest, RefusedRedirectDeliversTheRedirectResponse)
{
    server.route("/moved", TestResponse::redirectTo("/elsewhere", 302));
    // An empty answer refuses the redirect without failing the task: the 302 itself becomes the
    // final response, with its Location field and its body.
    delegate->redirectAnswer = [](const MutableURLRequest&) { return std::nullopt; };
    DelegateLog log = get("/moved");
    EXPECT_FALSE(log.completions.at(0));
    ASSERT_EQ(log.redirects.size(), 1u);
    ASSERT_EQ(log.responses.size(), 1u);
    EXPECT_EQ(log.responses[0].statusCode(), 302);
    EXPECT_EQ(log.responses[0].valueForHTTPHeaderField("Location"), "/elsewhere");
    EXPECT_EQ(log.body, "redirecting");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(URLSessionTest, DelegateMayRewriteTheRedirect)
{
    // /to has no route, so following the offered target would bring "not found" instead of
    // "chosen".
    server.route("/from", TestResponse::redirectTo("/to", 302));
    server.route("/chosen", TestResponse::withBody("chosen"));
    delegate->redirectAnswer = [this](const MutableURLRequest& next) {
        MutableURLRequest changed = next;
        changed.setURL(server.url("/chosen"));
        return std::optional(changed);
    };
    DelegateLog log = get("/from");
    EXPECT_FALSE(log.completions.at(0));
    EXPECT_EQ(log.body, "chosen");
    EXPECT_EQ(server.requests().back().target, "/chosen");
}

TEST_F(URLSessionTest, ConnectionDroppedMidBodyFails)
{
    TestResponse response = TestResponse::withBody(std::string(10000, 'x'));
    // The connection ends after 4000 of 10000 bytes. The task must fail rather than pass the short
    // body off as whole, yet the bytes that did arrive are delivered first.
    response.fault = TestResponse::Fault::DropAfter;
    response.faultOffset = 4000;
    server.route("/drop", response);
    DelegateLog log = get("/drop");
    EXPECT_EQ(codeOf(log), URLErrorCode::NetworkConnectionLost);
    ASSERT_EQ(log.responses.size(), 1u);
    EXPECT_EQ(log.body, std::string(4000, 'x'));
}

TEST_F(URLSessionTest, StalledTransferTimesOut)
{
    TestResponse response = TestResponse::withBody("0123456789");
    response.fault = TestResponse::Fault::StallAfter;
    response.faultOffset = 4;
    server.route("/stall", response);
    // The first case leaves the request's interval at 0, so the configuration's 0.3 s applies. In
    // the second the request's own 0.3 s must win over 600 s; otherwise the run would hang for ten
    // minutes.
    struct {
        const char* name;
        double configured;
        double onRequest;
    } cases[] = {
        { "configuration", 0.3, 0 },
        { "request", 600, 0.3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingDelegate>();
        configuration.setTimeoutIntervalForRequest(c.configured);
        MutableURLRequest request(server.url("/stall"));
        request.setTimeoutInterval(c.onRequest);
        DelegateLog log = run(request);
        EXPECT_EQ(codeOf(log), URLErrorCode::TimedOut);
        EXPECT_EQ(log.body, "0123");
    }
}

TEST_F(URLSessionTest, ZeroOrNegativeTimeOutMeansTheDefault)
{
    const double week = 7 * 24 * 3600;
    struct {
        double given;
        // Zero, negative and NaN fall back to 60 s per request and a week, 604800 s, per resource.
        // NaN needs its own case because each ordered comparison with it is false, so a plain
        // `given <= 0` check would let it through.
        double usedForRequest;
        double usedForResource;
    } cases[] = { { 0, 60, week }, { -5, 60, week }, { std::nan(""), 60, week }, { 0.25, 0.25, 0.25 },
        { 86400, 86400, 86400 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        URLSessionConfiguration config;
        config.setTimeoutIntervalForRequest(c.given);
        config.setTimeoutIntervalForResource(c.given);
        EXPECT_EQ(config.timeoutIntervalForRequest(), c.usedForRequest);
        EXPECT_EQ(config.timeoutIntervalForResource(), c.usedForResource);
    }
}

// A byte every 20 ms never trips the 2 s idle time-out, however late a loaded
// machine sends it; the 3 s total one ends the task, once, and nothing
// arrives after.
TEST_F(URLSessionTest, ADripFailsAtTheTotalTimeOut)
{
    TestResponse drip = TestResponse::withBody(std::string(5000, 'd'));
    drip.fault = TestResponse::Fault::TrickleAfter;
    drip.faultOffset = 2;
    drip.trickleMilliseconds = 20;
    server.route("/drip", drip);
    server.route("/quick", TestResponse::withBody("quick"));
    configuration.setTimeoutIntervalForRequest(2);
    configuration.setTimeoutIntervalForResource(3);

    // A quick transfer under the same limits has to succeed, so the failure below comes from the
    // slow body and not from the settings.
    DelegateLog quick = get("/quick");
    EXPECT_FALSE(quick.completions.at(0));

    delegate = std::make_shared<RecordingDelegate>();
    // The clock starts before the session is built and stops after the completion, so the measured
    // time cannot fall short of the 3 s limit.
    const auto started = std::chrono::steady_clock::now();
    DelegateLog log = get("/drip");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    ASSERT_EQ(log.completions.size(), 1u);
    EXPECT_EQ(codeOf(log), URLErrorCode::TimedOut);
    EXPECT_GE(took, 3.0);
    // The whole drip lasts 100 s: only a run that ignored the total time-out comes near it.
    EXPECT_LT(took, 60.0);
    EXPECT_GT(log.body.size(), 5u) << "the drip moved data past the idle time-out";
    EXPECT_LT(log.body.size(), 5000u);
    // Many more drips' worth: the finished task gets no more calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Calls still waiting on the queue have to run before the log is read again, or a late one
    // would go unnoticed.
    drain(queue);
    DelegateLog after = delegate->log();
    EXPECT_EQ(after.completions.size(), 1u);
    EXPECT_EQ(after.body, log.body);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(URLSessionTest, AStallReleasedAsSoonAsItsRequestArrivedStillGoesOn)
{
    // The release comes before the server has sent the head: it still counts.
    server.route("/stall", [this](const RecordedRequest&) {
        // Runs inside the handler, before the response that stalls has even been returned.
        server.releaseStalls();
        TestResponse response = TestResponse::withBody("0123456789");
        response.fault = TestResponse::Fault::StallAfter;
        response.faultOffset = 4;
        return response;
    });
    // Bounds the wait: if the early release were lost, the task would time out after 10 s with
    // only "0123" and the body check would fail.
    configuration.setTimeoutIntervalForRequest(10);
    DelegateLog log = get("/stall");
    EXPECT_EQ(log.body, "0123456789");
}

TEST_F(URLSessionTest, CancelCompletesExactlyOnceAsCancelled)
{
    TestResponse response = TestResponse::withBody("0123456789");
    response.fault = TestResponse::Fault::StallAfter;
    response.faultOffset = 4;
    server.route("/stall", response);
    session = URLSession::sessionWithConfiguration(configuration, delegate, queue);
    task = session->dataTaskWithRequest(MutableURLRequest(server.url("/stall")));
    task->resume();
    // Waits for the four bytes sent before the stall, so that cancel() meets a transfer under way
    // and not one that has yet to start.
    delegate->waitFor([](const DelegateLog& log) { return log.body.size() == 4; });
    task->cancel();
    task->cancel();
    delegate->waitForCompletion();
    // Cancelling after the completion, and invalidating the session after that, must both leave
    // the finished task alone; the drain gives a wrong second completion the chance to show.
    task->cancel();
    session->invalidateAndCancel();
    drain(queue);
    DelegateLog log = delegate->log();
    ASSERT_EQ(log.completions.size(), 1u);
    EXPECT_EQ(codeOf(log), URLErrorCode::Cancelled);
    EXPECT_EQ(task->state(), URLSessionDataTask::State::Completed);
}

TEST_F(URLSessionTest, CancelBeforeResumeCompletesOnceWithoutRequest)
{
    session = URLSession::sessionWithConfiguration(configuration, delegate, queue);
    task = session->dataTaskWithRequest(MutableURLRequest(server.url("/never")));
    task->cancel();
    // Resuming a task that is already cancelled must not start it: the server sees no request, and
    // the two calls together give one completion.
    task->resume();
    delegate->waitForCompletion();
    session->invalidateAndCancel();
    drain(queue);
    DelegateLog log = delegate->log();
    ASSERT_EQ(log.completions.size(), 1u);
    EXPECT_EQ(codeOf(log), URLErrorCode::Cancelled);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLSessionTest, InvalidateCancelsRunningTasks)
{
    TestResponse response = TestResponse::withBody("0123456789");
    response.fault = TestResponse::Fault::StallAfter;
    response.faultOffset = 2;
    server.route("/stall", response);
    session = URLSession::sessionWithConfiguration(configuration, delegate, queue);
    auto first = session->dataTaskWithRequest(MutableURLRequest(server.url("/stall")));
    auto second = session->dataTaskWithRequest(MutableURLRequest(server.url("/stall")));
    first->resume();
    second->resume();
    // Both tasks log to the same delegate, so four bytes means two from each, provided neither can
    // send more before its stall. Only then are both known to be running.
    delegate->waitFor([](const DelegateLog& log) { return log.body.size() == 4; });
    session->invalidateAndCancel();
    // Nothing waits for the completions here, so both must already be on the queue when
    // invalidateAndCancel() returns.
    drain(queue);
    DelegateLog log = delegate->log();
    ASSERT_EQ(log.completions.size(), 2u);
    for (const auto& completion : log.completions) {
        ASSERT_TRUE(completion);
        EXPECT_EQ(completion->code, URLErrorCode::Cancelled);
    }
}

TEST_F(URLSessionTest, OnlyHttpAndHttpsAreFetched)
{
    // The scheme is checked again at each hop: a redirect from HTTP to a file URL has to fail like
    // a direct request for it. The ftp case names the server's live port, so its refusal cannot be
    // put down to a dead port.
    server.route("/to-file", TestResponse::redirectTo("file:///etc/hostname", 302));
    struct {
        std::string url;
        URLErrorCode code;
    } cases[] = {
        { "file:///etc/hostname", URLErrorCode::UnsupportedURL },
        { "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", URLErrorCode::UnsupportedURL },
        { "gopher://127.0.0.1/", URLErrorCode::UnsupportedURL },
        { "not a url", URLErrorCode::BadURL },
        { server.url("/to-file"), URLErrorCode::UnsupportedURL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        delegate = std::make_shared<RecordingDelegate>();
        DelegateLog log = run(MutableURLRequest(c.url));
        EXPECT_EQ(codeOf(log), c.code);
        EXPECT_TRUE(log.responses.empty());
        EXPECT_EQ(log.body, "");
    }
}

TEST_F(URLSessionTest, ClosedPortCannotConnect)
{
    // A bound socket that never listens keeps its port refusing connections.
    int refusing = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(refusing, 0);
    // The port is left at 0, so bind() picks a free one and getsockname() reads it back for the
    // URL.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    DelegateLog log = run(MutableURLRequest(url));
    // Closed only after the run: while the socket holds the port, no other process can take it and
    // start answering there.
    close(refusing);
    EXPECT_EQ(codeOf(log), URLErrorCode::CannotConnectToHost);
}

TEST_F(URLSessionTest, RangeRequestGetsTheRest)
{
    // The alphabet repeats every 26 bytes, so byte 400 is 'k' (400 = 15 * 26 + 10). A start that
    // is off by a few bytes changes the letters as well as the length.
    std::string body;
    for (int i = 0; i < 1000; ++i)
        body += char('a' + i % 26);
    server.route("/file", TestResponse::withBody(body));
    MutableURLRequest request(server.url("/file"));
    request.setValueForHTTPHeaderField("bytes=400-", "Range");
    DelegateLog log = run(request);
    EXPECT_FALSE(log.completions.at(0));
    ASSERT_EQ(log.responses.size(), 1u);
    EXPECT_EQ(log.responses[0].statusCode(), 206);
    // The length is that of the part, 1000 - 400 = 600, while the full size appears only in
    // Content-Range.
    EXPECT_EQ(log.responses[0].expectedContentLength(), 600);
    EXPECT_EQ(log.responses[0].valueForHTTPHeaderField("Content-Range"), "bytes 400-999/1000");
    EXPECT_EQ(log.body, body.substr(400));
    EXPECT_EQ(server.requests().at(0).header("Range"), "bytes=400-");
}

// Big enough that the delegate queue falls behind and the transfer pauses and
// resumes several times on the way.
TEST_F(URLSessionTest, LargeBodyArrivesWhole)
{
    std::string body(24 << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char((i * 2654435761u) >> 24);
    server.route("/large", TestResponse::withBody(body));
    DelegateLog log = get("/large");
    EXPECT_FALSE(log.completions.at(0));
    EXPECT_EQ(log.body.size(), body.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print 24 MiB twice; the size check
    // above already tells a short body from a damaged one.
    EXPECT_TRUE(log.body == body);
}

TEST(MutableURLRequest, RejectsFieldsAndMethodsThatWouldForgeHeaders)
{
    // A line break in a value would start a header line of its own, and a space, a colon or
    // nothing at all is no valid field name. The explicit length 3 keeps the NUL inside the
    // string, which would otherwise end at "a".
    struct {
        const char* name;
        std::string value;
    } cases[] = {
        { "Bad Name", "v" },
        { "X-Ok", "a\r\nInjected: 1" },
        { "X-Ok", "a\nb" },
        { "X-Ok", std::string("a\0b", 3) },
        { "", "v" },
        { "X:Y", "v" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << "=" << c.value);
        MutableURLRequest request("http://127.0.0.1/");
        EXPECT_FALSE(request.setValueForHTTPHeaderField(c.value, c.name));
        // A refused field must leave nothing behind, not even a trimmed or shortened form.
        EXPECT_TRUE(request.allHTTPHeaderFields().empty());
    }
    MutableURLRequest request("http://127.0.0.1/");
    EXPECT_FALSE(request.setHTTPMethod("GET / HTTP/1.1\r\nX: y"));
    EXPECT_FALSE(request.setHTTPMethod(""));
    // Both refused methods leave the default GET in place.
    EXPECT_EQ(request.HTTPMethod(), "GET");
    EXPECT_TRUE(request.setValueForHTTPHeaderField("1", "x-one"));
    EXPECT_TRUE(request.setValueForHTTPHeaderField("2", "X-One"));
    // Names match without regard to case, so the second call replaces the value, while the
    // spelling of the first call stays.
    EXPECT_EQ(request.allHTTPHeaderFields(), (HTTPHeaderFields { { "x-one", "2" } }));
}

} // namespace
} // namespace vorel::test
