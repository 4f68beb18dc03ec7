// The HTTP cache through the network manager and the real transport, against
// a loopback server that counts requests. The cache's clock is set by hand; a
// "restart" is a new manager (and cache) over the same cache folder.
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/iOS/HttpRequest_oc_impl.h"
#include "rt2/resources/Network.h"
#include "tests/support/DrainUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace vorel::test {
namespace {

namespace fs = std::filesystem;

// A fixed start in Unix seconds. Tests add to it, so a file's age is exact and does not depend on
// how long the test runs.
constexpr int64_t startTime = 1700000000;

// Shared by the test and its listener, so the results can still be read after the network has
// destroyed the listener it owns.
struct Outcome {
    std::vector<std::string> calls; // "header", "success", "error", "abort", ...
    std::vector<int32_t> headerStatuses;
    std::string url;
    std::string path;
    int finals { 0 };
};

// Each call that ends a request goes through final(), which logs it and counts it. onHeader is
// logged without being counted, and progress is dropped, so `calls` can be compared as a whole.
// Nothing is locked, so the calls must come on the test's own thread.
class Listener final : public RequestListener {
public:
    explicit Listener(std::shared_ptr<Outcome> outcome)
        : m_outcome(std::move(outcome))
    {
    }
    void onSuccess(const RequestInfo& request, const std::string& localPath) override
    {
        final("success");
        m_outcome->url = request.url;
        m_outcome->path = localPath;
    }
    void onData(const RequestInfo&, const uint8_t*, uint64_t, bool) override { final("data"); }
    void onError(const std::string&) override { final("error"); }
    void onTimeout(const std::string&) override { final("timeout"); }
    void onHeader(const std::string&, int32_t status) override
    {
        m_outcome->calls.push_back("header");
        m_outcome->headerStatuses.push_back(status);
    }
    void onProgress(int64_t, int64_t) override { }
    void onAbort() override { final("abort"); }

private:
    // `final` is special to the compiler only in certain places, so it can be a method name here.
    // `finals` above 0 is what ends the wait in fetch().
    void final(const char* name)
    {
        m_outcome->calls.push_back(name);
        m_outcome->finals++;
    }
    std::shared_ptr<Outcome> m_outcome;
};

// The given list replaces the response's whole header list rather than adding to it.
TestResponse withHeaders(std::string body, TestHeaders headers)
{
    TestResponse response = TestResponse::withBody(std::move(body));
    response.headers = std::move(headers);
    return response;
}

class NetworkCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The pool must exist before a manager is made. The options are process-wide, so one
        // test's values are cleared both here and at the end.
        AsyncTaskPool::create();
        RuntimeOptions::clear();
    }
    void TearDown() override
    {
        // The manager goes first, while the pool it works with is still there.
        network.reset();
        AsyncTaskPool::destroy();
        RuntimeOptions::clear();
    }

    // A new manager and cache over the same cache folder.
    void restart()
    {
        // The old manager is gone before the new one opens the folder, so the two never use the
        // same files at once. The new one knows just what is on disk.
        network.reset();
        NetworkEnvironment environment;
        environment.cacheDirectory = (dir.path() / "cache").string();
        environment.makeTransport = HttpRequest_oc_impl::factory("");
        // The clock is read at each call, so a test can move time without a restart. A restart
        // does not set it back.
        environment.clock = [this] { return clock.load(); };
        network = std::make_unique<Network>(std::move(environment));
        network->applyPreloadPath();
        // Relative addresses resolve against this page: "a.js" becomes /game/a.js on the test
        // server.
        network->getResourceCache().setBaseUrl(server.url("/game/index.html"));
    }

    // Returns at once. The outcome fills as the main-thread list is drained, so callers wait with
    // drainUntil() or use fetch(). The id is needed only for abortTask().
    std::shared_ptr<Outcome> request(const std::string& url, int32_t* id = nullptr)
    {
        auto outcome = std::make_shared<Outcome>();
        auto info = std::make_unique<RequestInfo>();
        info->url = url;
        const int32_t taskId = network->request(std::move(info), std::make_unique<Listener>(outcome));
        if (id)
            *id = taskId;
        return outcome;
    }
    // There is no draining here: the outcome must be complete when the call returns.
    std::shared_ptr<Outcome> requestSync(const std::string& url)
    {
        auto outcome = std::make_shared<Outcome>();
        auto info = std::make_unique<RequestInfo>();
        info->url = url;
        network->requestSync(std::move(info), std::make_unique<Listener>(outcome));
        return outcome;
    }
    // The name hides the helper of the same name in the test namespace, so the call has to name
    // that namespace.
    static void drainUntil(const std::function<bool()>& done) { test::drainUntil(done, "the network never answered"); }
    // Requests `url` asynchronously and waits for its final call.
    std::shared_ptr<Outcome> fetch(const std::string& url)
    {
        auto outcome = request(url);
        drainUntil([&] { return outcome->finals > 0; });
        return outcome;
    }
    // Counts every request since the server was made, over restarts too, so the expected numbers
    // in a test add up and are not per step.
    size_t requestsFor(const std::string& target) const
    {
        size_t count = 0;
        for (const auto& recorded : server.requests())
            count += recorded.target == target;
        return count;
    }

    TempDir dir;
    TestHttpServer server;
    // Atomic because the test sets it while another thread may be reading it.
    std::atomic<int64_t> clock { startTime };
    std::unique_ptr<Network> network;
};

TEST_F(NetworkCacheTest, MaxAgeIsFreshToItsLastSecondAcrossRestarts)
{
    server.route("/game/a.js", withHeaders("script", { { "Cache-Control", "max-age=60" } }));
    restart();
    auto first = fetch(server.url("/game/a.js"));
    ASSERT_EQ(first->calls, (std::vector<std::string> { "header", "success" }));
    EXPECT_EQ(readFile(first->path), "script");
    EXPECT_EQ(requestsFor("/game/a.js"), 1u);

    // Saved at startTime with max-age=60, the file is exactly 60 seconds old here and still fresh.
    // One second more, below, makes it stale.
    clock = startTime + 60;
    restart();
    auto fresh = fetch("a.js"); // relative to the game's folder
    EXPECT_EQ(fresh->calls, (std::vector<std::string> { "header", "success" }));
    // The answer comes from disk, yet the listener still gets its header call with the saved
    // status.
    EXPECT_EQ(fresh->headerStatuses, (std::vector<int32_t> { 200 }));
    EXPECT_EQ(fresh->path, first->path);
    EXPECT_EQ(requestsFor("/game/a.js"), 1u);

    clock = startTime + 61;
    restart();
    auto stale = fetch("a.js");
    EXPECT_EQ(stale->calls, (std::vector<std::string> { "header", "success" }));
    // The second request arrives at age 61, which is the first age above 60.
    EXPECT_EQ(requestsFor("/game/a.js"), 2u);
}

TEST_F(NetworkCacheTest, RevalidationWithNotModifiedKeepsTheCachedBody)
{
    const std::string lastModified = "Sun, 06 Nov 1994 08:49:37 GMT";
    struct {
        // Each case pairs the header the server sends with the condition header the next request
        // must carry it back in.
        const char* name;
        const char* validatorHeader;
        std::string validator;
        const char* conditionHeader;
    } cases[] = {
        { "ETag", "ETag", "\"v1\"", "If-None-Match" },
        { "Last-Modified", "Last-Modified", lastModified, "If-Modified-Since" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = std::string("/game/") + c.name;
        std::atomic<int> served { 0 };
        // The route holds references to `served` and `c`, so it must not be asked after this turn
        // of the loop ends. A request without the condition header compares unequal and gets the
        // full body.
        server.route(target, [&](const RecordedRequest& request) {
            if (request.header(c.conditionHeader) == c.validator) {
                // Only the 304 carries X-Checked, so finding it in the saved header file proves
                // that the new headers were merged in.
                TestResponse notModified = withHeaders("", { { "X-Checked", "yes" } });
                notModified.status = 304;
                return notModified;
            }
            ++served;
            // no-cache: every use asks the server, so the second request revalidates.
            return withHeaders(
                "original body", { { c.validatorHeader, c.validator }, { "Cache-Control", "no-cache" } });
        });
        restart();
        auto first = fetch(server.url(target));
        ASSERT_EQ(first->calls, (std::vector<std::string> { "header", "success" }));
        // Nothing is cached for this address yet, so there is no validator to send.
        EXPECT_FALSE(server.requests().back().header(c.conditionHeader));

        // The clock runs on between cases: the first revalidates at startTime + 100, the second at
        // startTime + 200. This makes the new save time differ from the first one.
        clock = clock + 100;
        auto second = fetch(server.url(target));
        ASSERT_EQ(second->calls, (std::vector<std::string> { "header", "success" }));
        // The 304 stays between the cache and the server; the listener sees the saved 200.
        EXPECT_EQ(second->headerStatuses, (std::vector<int32_t> { 200 }));
        EXPECT_EQ(server.requests().back().header(c.conditionHeader), c.validator);
        EXPECT_EQ(served, 1);
        EXPECT_EQ(second->path, first->path);
        EXPECT_EQ(readFile(second->path), "original body");
        const std::string saved = readFile(second->path + "#header");
        // The 304 did not repeat the validator, so the line must have been kept from the first
        // answer. Without it the next request could not be conditional.
        EXPECT_NE(saved.find(std::string(c.validatorHeader) + ": " + c.validator + "\r\n"), std::string::npos);
        EXPECT_NE(saved.find("X-Checked: yes\r\n"), std::string::npos);
        EXPECT_NE(saved.find("Vorel-Save-Time: " + std::to_string(clock.load()) + "\r\n"), std::string::npos);
        // The body was not written again, but its file takes the time of the check from the
        // cache's clock, not from the system's.
        EXPECT_EQ(fs::last_write_time(second->path),
            fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(clock.load()))));
    }
}

TEST_F(NetworkCacheTest, NoStoreIsFetchedEveryTime)
{
    server.route("/game/live.json", withHeaders("{}", { { "Cache-Control", "no-store" } }));
    server.route("/game/kept.json", withHeaders("{}", { { "Cache-Control", "max-age=600" } }));
    restart();
    // Three rounds and one after the restart: 4 requests for the no-store file, and 1 for the file
    // kept for 600 seconds, as the clock does not move.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fetch(server.url("/game/live.json"))->calls.back(), "success");
        EXPECT_EQ(fetch(server.url("/game/kept.json"))->calls.back(), "success");
    }
    restart();
    fetch(server.url("/game/live.json"));
    fetch(server.url("/game/kept.json"));
    EXPECT_EQ(requestsFor("/game/live.json"), 4u);
    EXPECT_EQ(requestsFor("/game/kept.json"), 1u);
}

TEST_F(NetworkCacheTest, ConcurrentRequestsShareOneDownload)
{
    // With no-cache a finished file is never reused without asking, so one request for three
    // callers must come from sharing the running download.
    server.route("/game/shared.png", withHeaders("picture", { { "Cache-Control", "no-cache" } }));
    restart();
    const std::string url = server.url("/game/shared.png");

    // Two asynchronous requests, and a synchronous one while they run.
    auto a = request(url);
    auto b = request(url);
    // This blocks the thread that drains the main-thread list, so it must get its result without
    // that list, even though it joins a download started asynchronously.
    auto c = requestSync(url);
    EXPECT_EQ(c->calls, (std::vector<std::string> { "header", "success" }));
    EXPECT_EQ(c->headerStatuses, (std::vector<int32_t> { 200 }));
    // The two asynchronous listeners may still wait for their calls, which arrive as the list is
    // drained.
    drainUntil([&] { return a->finals && b->finals; });
    for (const auto* outcome : { a.get(), b.get() }) {
        EXPECT_EQ(outcome->calls, (std::vector<std::string> { "header", "success" }));
        EXPECT_EQ(outcome->headerStatuses, (std::vector<int32_t> { 200 }));
    }
    EXPECT_EQ(a->path, b->path);
    EXPECT_EQ(c->path, a->path);
    EXPECT_EQ(readFile(a->path), "picture");
    EXPECT_EQ(requestsFor("/game/shared.png"), 1u);
    // The download was moved to its final name, with no partial file left beside it.
    EXPECT_FALSE(fs::exists(a->path + "#temp"));
}

TEST_F(NetworkCacheTest, AbortingOneOfTwoSharedRequestsLeavesTheOther)
{
    std::atomic<int> calls { 0 };
    server.route("/game/slow.bin", [&](const RecordedRequest&) {
        TestResponse response = withHeaders(std::string(5000, 'x'), { { "Cache-Control", "no-cache" } });
        // Only the first answer stalls, 10 bytes into its 5000. A later request gets the whole
        // body, so the test can tell a new download from the old one.
        if (calls++ == 0) {
            response.fault = TestResponse::Fault::StallAfter;
            response.faultOffset = 10;
        }
        return response;
    });
    restart();
    const std::string url = server.url("/game/slow.bin");

    // The follower gives up: the download goes on for the first.
    int32_t leaderId = 0;
    int32_t followerId = 0;
    auto leader = request(url, &leaderId);
    drainUntil([&] { return server.requests().size() == 1; }); // the first is on the wire, stalled
    auto follower = request(url, &followerId);
    // An id above 0 means a task that can be aborted, although this one has sent no request of its
    // own.
    EXPECT_GT(followerId, 0);
    network->abortTask(followerId);
    drainUntil([&] { return follower->finals > 0; });
    // One call and no header: the abort ends this listener's part alone.
    EXPECT_EQ(follower->calls, (std::vector<std::string> { "abort" }));

    // The first gives up: the waiting one makes its own download.
    auto second = request(url);
    network->abortTask(leaderId);
    drainUntil([&] { return leader->finals && second->finals; });
    // Only the last call is checked, since the header may or may not have reached this listener
    // before the abort.
    EXPECT_EQ(leader->calls.back(), "abort");
    EXPECT_EQ(second->calls, (std::vector<std::string> { "header", "success" }));
    EXPECT_EQ(readFile(second->path), std::string(5000, 'x'));
    // One request from the leader and one from `second` after the leader gave up. The aborted
    // follower caused none.
    EXPECT_EQ(requestsFor("/game/slow.bin"), 2u);
    // The first answer is still held up at its tenth byte on the server's side, so it is let go
    // before the test ends.
    server.releaseStalls();
}

TEST_F(NetworkCacheTest, SavedPermanentRedirectIsFollowedWithoutARequest)
{
    server.route("/game/old.png", TestResponse::redirectTo("/game/new.png", 301));
    server.route("/game/new.png", withHeaders("moved picture", { { "Cache-Control", "max-age=600" } }));
    restart();
    auto first = fetch(server.url("/game/old.png"));
    ASSERT_EQ(first->calls, (std::vector<std::string> { "header", "success" }));
    // The listener is told the address the body came from, not the one that was asked for.
    EXPECT_EQ(first->url, server.url("/game/new.png"));
    EXPECT_EQ(requestsFor("/game/old.png"), 1u);

    for (bool sync : { false, true }) {
        SCOPED_TRACE(sync ? "synchronous" : "asynchronous");
        // A new manager in each turn, so the redirect can be known only from the cache folder.
        restart();
        auto again = sync ? requestSync(server.url("/game/old.png")) : fetch(server.url("/game/old.png"));
        EXPECT_EQ(again->calls.back(), "success");
        EXPECT_EQ(again->url, server.url("/game/new.png"));
        EXPECT_EQ(readFile(again->path), "moved picture");
    }
    // Still the one request from the start, after a synchronous and an asynchronous use. The
    // target is fresh for 600 seconds and the clock stands still.
    EXPECT_EQ(requestsFor("/game/old.png"), 1u);
}

TEST_F(NetworkCacheTest, CorruptHeaderFileIsRecoveredFrom)
{
    server.route(
        "/game/data.bin", withHeaders("payload", { { "Cache-Control", "max-age=600" }, { "ETag", "\"v1\"" } }));
    restart();
    auto first = fetch(server.url("/game/data.bin"));
    const std::string headerPath = first->path + "#header";
    // The length is passed because the text holds NUL bytes, at which a plain C string would end.
    // The ETag line is left readable on purpose: a cache that used what it could still parse would
    // send it.
    writeFile(headerPath, std::string("ETag: \"v1\"\r\n\0\0\xff\xfe binary", 21));

    restart();
    auto second = fetch(server.url("/game/data.bin"));
    EXPECT_EQ(second->calls, (std::vector<std::string> { "header", "success" }));
    // At max-age=600 and an unmoved clock an intact header file would have meant no request, so
    // the second one shows that the file was rejected.
    EXPECT_EQ(requestsFor("/game/data.bin"), 2u);
    EXPECT_FALSE(server.requests().back().header("If-None-Match")) << "validators of a damaged file were sent";
    EXPECT_EQ(readFile(second->path), "payload");
    // The new answer has written the header file again, which the last restart below relies on.
    EXPECT_NE(readFile(headerPath).find("ETag: \"v1\"\r\n"), std::string::npos);

    // Whole again: the next start uses the file without a request.
    restart();
    fetch(server.url("/game/data.bin"));
    EXPECT_EQ(requestsFor("/game/data.bin"), 2u);
}

TEST_F(NetworkCacheTest, ErrorStatusNeverCountsAsFresh)
{
    server.route("/game/gone.png", [](const RecordedRequest&) {
        TestResponse response = withHeaders("not here", { { "Cache-Control", "max-age=600" } });
        response.status = 404;
        return response;
    });
    restart();
    auto first = fetch(server.url("/game/gone.png"));
    EXPECT_EQ(first->headerStatuses, (std::vector<int32_t> { 404 }));
    // An error page still ends in success with its body. Only the header status tells it apart.
    EXPECT_EQ(first->calls.back(), "success");
    fetch(server.url("/game/gone.png"));
    restart();
    fetch(server.url("/game/gone.png"));
    // Three fetches and three requests, in spite of max-age=600: the status outweighs the age,
    // both in a running manager and after a restart.
    EXPECT_EQ(requestsFor("/game/gone.png"), 3u);
    // With no header file on disk, a later start has nothing that could make the page look cached.
    EXPECT_FALSE(fs::exists(first->path + "#header"));
}

} // namespace
} // namespace vorel::test
