// The network manager over the real transport, against loopback HTTP and
// HTTPS servers. The test's thread plays the main thread: it drains the
// main-thread task list by hand until the listener has had its final call.
#include "rt2/resources/Network.h"
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/iOS/HttpRequest_oc_impl.h"
#include "tests/support/DrainUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestHttpServer.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace vorel::test {
namespace {

namespace fs = std::filesystem;

// Shared by the test and its listener, so the results can be read after the network has destroyed
// the listener. `finals` shows that a request ended exactly once, and `deleted` that the listener
// was freed.
struct Events {
    std::vector<std::string> calls; // in order: "header", "success", "data", "error", "timeout", "abort"
    std::vector<int32_t> headerStatuses;
    std::string url; // request URL at the final call
    std::string path;
    std::string data;
    std::string json;
    int64_t lastLoaded { 0 };
    int finals { 0 };
    bool deleted { false };
};

class RecordingListener final : public RequestListener {
public:
    explicit RecordingListener(std::shared_ptr<Events> events)
        : m_events(std::move(events))
    {
    }
    // The network owns its listeners, so this is how a test sees that a finished, aborted or
    // shut-down request let go of one.
    ~RecordingListener() override { m_events->deleted = true; }
    void onSuccess(const RequestInfo& request, const std::string& localPath) override
    {
        final("success", request.url);
        m_events->path = localPath;
    }
    void onData(const RequestInfo& request, const uint8_t* bytes, uint64_t size, bool) override
    {
        final("data", request.url);
        // The bytes are copied with their size, so the text outlives the call and may hold NUL
        // bytes.
        m_events->data.assign(reinterpret_cast<const char*>(bytes), size);
    }
    void onError(const std::string& json) override { finalJson("error", json); }
    void onTimeout(const std::string& json) override { finalJson("timeout", json); }
    void onHeader(const std::string&, int32_t status) override
    {
        m_events->calls.push_back("header");
        m_events->headerStatuses.push_back(status);
    }
    // Only the latest value is kept. Tests wait on it to know that a stalled transfer has got to
    // its stall point, which makes the moment of a pause or an abort exact.
    void onProgress(int64_t loaded, int64_t) override { m_events->lastLoaded = loaded; }
    void onAbort() override { final("abort", {}); }

private:
    // Counts the call as the end of the request. Progress and header calls do not pass through
    // here.
    void final(const char* name, const std::string& url)
    {
        m_events->calls.push_back(name);
        m_events->url = url;
        m_events->finals++;
    }
    void finalJson(const char* name, const std::string& json)
    {
        // These calls bring no RequestInfo, so `url` is left empty after an error or a time-out.
        final(name, {});
        m_events->json = json;
    }
    std::shared_ptr<Events> m_events;
};

// A cache that records which URLs were marked as downloaded.
class RecordingCache final : public ResourceCache {
public:
    // The vector is held by reference and belongs to the test, so it must live for as long as URLs
    // can still be marked.
    RecordingCache(std::string directory, std::vector<std::string>& marked)
        : ResourceCache(0, std::move(directory))
        , m_marked(marked)
    {
    }
    // Does not call the base class, so a mark is only noted and has no further effect.
    void markCached(const std::string& url) override { m_marked.push_back(url); }

private:
    std::vector<std::string>& m_marked;
};

// Gives letters in a fixed pattern, so a piece that is lost, repeated or misplaced shows when
// contents are compared. The letters step by 7, and i / 251 shifts them by one more every 251
// bytes: byte 0 is 'a', byte 1 is 'h', and byte 251 is 'q' where it would be 'p' without the
// shift. The pattern therefore repeats after 251 * 26 = 6526 bytes and not after 26.
std::string bigBody(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = char('a' + (i * 7 + i / 251) % 26);
    return body;
}

class NetworkTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The pool must be there before start() makes a manager. The options are cleared because
        // they are process-wide, and tests set values such as the default time-out.
        AsyncTaskPool::create();
        RuntimeOptions::clear();
    }
    void TearDown() override
    {
        // The manager goes before the pool it works with.
        network.reset();
        AsyncTaskPool::destroy();
        RuntimeOptions::clear();
    }

    // Makes the manager from the fixture's current settings. The assignment builds the new one
    // before it destroys an old one, so tests that start several reset `network` at the end of
    // each turn.
    Network& start(bool trustTestAuthority = false)
    {
        NetworkEnvironment environment;
        environment.cacheDirectory = (dir.path() / "cache").string();
        // The authority's file is passed only on request, so the same server certificate can be
        // tried as trusted and as unknown.
        environment.makeTransport = HttpRequest_oc_impl::factory(trustTestAuthority ? authority.caFilePath() : "");
        // Used up by one start: the move leaves the pointer empty, and a later start gets the
        // manager's own cache.
        if (cacheForNextStart)
            environment.cache = std::move(cacheForNextStart);
        // The type goes in front of the text, so one string comparison checks both.
        environment.sendBoardLog = [this](const std::string& message, int32_t type) {
            boardLines.push_back(std::to_string(type) + " " + message);
        };
        network = std::make_unique<Network>(std::move(environment));
        network->applyPreloadPath();
        return *network;
    }

    // Every request starts as a cached GET to a file unless the caller names another method.
    static std::unique_ptr<RequestInfo> info(std::string url, int32_t method = HttpMethodCode::CachedGet)
    {
        auto request = std::make_unique<RequestInfo>();
        request->url = std::move(url);
        request->method = method;
        return request;
    }

    // Returns before any listener call has to have come; the test drains for them. The id is
    // wanted only by tests that abort.
    std::shared_ptr<Events> submit(std::unique_ptr<RequestInfo> request, int32_t* id = nullptr)
    {
        auto events = std::make_shared<Events>();
        int32_t taskId = network->request(std::move(request), std::make_unique<RecordingListener>(events));
        if (id)
            *id = taskId;
        return events;
    }

    static void drainUntil(const std::function<bool()>& done) { test::drainUntil(done, "the network never answered"); }
    static void drainUntilFinal(const Events& events)
    {
        drainUntil([&] { return events.finals > 0; });
        // One more round after the final call, so that work queued right behind it has run before
        // the test looks at the results.
        AsyncTaskPool::runMainThreadCallbacks();
    }

    // Asks the cache where the file for a URL belongs. It answers for addresses that were never
    // downloaded, so tests can plant a file there beforehand or check that none appeared.
    std::string cachePathOf(const std::string& url)
    {
        CacheRecord record;
        EXPECT_TRUE(network->getResourceCache().find(url, record, nullptr));
        return record.path;
    }

    TempDir dir;
    TestCertificateAuthority authority;
    std::unique_ptr<ResourceCache> cacheForNextStart;
    std::unique_ptr<Network> network;
    std::vector<std::string> boardLines; // "<type> <message>" as the FPS board gets them
};

TEST_F(NetworkTest, DownloadsToFileAndMemoryOverHttpAndHttps)
{
    // Large enough that the body arrives in more than one piece.
    const std::string body = bigBody(300000);
    for (bool tls : { false, true }) {
        SCOPED_TRACE(tls ? "https" : "http");
        auto server
            = tls ? std::make_unique<TestHttpServer>(authority.issueForLoopback()) : std::make_unique<TestHttpServer>();
        server->route("/file.bin", TestResponse::withBody(body));
        // The authority is trusted only in the HTTPS turn, where the server's certificate comes
        // from it.
        start(tls);

        auto toFile = submit(info(server->url("/file.bin")));
        drainUntilFinal(*toFile);
        ASSERT_EQ(toFile->calls, (std::vector<std::string> { "header", "success" }));
        EXPECT_EQ(toFile->headerStatuses[0], 200);
        EXPECT_EQ(toFile->path, cachePathOf(server->url("/file.bin")));
        EXPECT_EQ(readFile(toFile->path), body);
        EXPECT_FALSE(fs::exists(toFile->path + "#temp"));
        // The last progress call must have reported the full 300000 bytes.
        EXPECT_EQ(toFile->lastLoaded, int64_t(body.size()));
        EXPECT_TRUE(toFile->deleted);

        // The same address once more, now to memory: the result comes through onData and not as a
        // path.
        auto toMemory = submit(info(server->url("/file.bin"), HttpMethodCode::MemoryGet));
        drainUntilFinal(*toMemory);
        ASSERT_EQ(toMemory->calls, (std::vector<std::string> { "header", "data" }));
        EXPECT_EQ(toMemory->data, body);

        auto toSavePath = info(server->url("/file.bin"), HttpMethodCode::FileGet);
        // The test makes no "user" folder, so the download has to create it.
        toSavePath->savePath = (dir.path() / "user" / "saved.bin").string();
        auto saved = submit(std::move(toSavePath));
        drainUntilFinal(*saved);
        EXPECT_EQ(saved->path, (dir.path() / "user" / "saved.bin").string());
        EXPECT_EQ(readFile(saved->path), body);
        // The server belongs to this turn of the loop, so the manager goes first.
        network.reset();
    }
}

TEST_F(NetworkTest, DropMidBodyFailsAndPromotesNoTemp)
{
    TestHttpServer server;
    TestResponse dropped = TestResponse::withBody(bigBody(200000));
    dropped.fault = TestResponse::Fault::DropAfter;
    // The connection breaks after 5000 of 200000 bytes, so the header has arrived but the body is
    // short.
    dropped.faultOffset = 5000;
    server.route("/drop", dropped);
    start();
    const std::string url = server.url("/drop");
    // Asked for before the request, so that a good file can be planted where the download would
    // end up.
    const std::string path = cachePathOf(url);
    fs::create_directories(fs::path(path).parent_path());
    writeFile(path, "the good copy");

    auto events = submit(info(url));
    drainUntilFinal(*events);
    ASSERT_EQ(events->calls, (std::vector<std::string> { "header", "error" }));
    // The error text names the URL, the cache path and the 200 that had come before the break.
    EXPECT_EQ(events->json, ResourceCache::makeErrorJson(url, path, 200));
    // The body goes to the "#temp" file first and takes the real name only when complete, so a
    // failed download leaves the old file as it was.
    EXPECT_EQ(readFile(path), "the good copy");
    EXPECT_FALSE(fs::exists(path + "#temp"));
}

TEST_F(NetworkTest, StallTimesOut)
{
    // The same 150 reaches the transfer in two ways: on the request itself, or as the manager's
    // default when the request says 0.
    struct {
        const char* name;
        uint32_t requestTimeout;
        const char* defaultTimeout;
    } cases[] = {
        { "request time-out", 150, nullptr },
        { "time-out 0 takes the manager's default", 0, "150" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        TestResponse stalled = TestResponse::withBody(bigBody(10000));
        stalled.fault = TestResponse::Fault::StallAfter;
        stalled.faultOffset = 100;
        server.route("/stall", stalled);
        // Without this the second case's option could also hide a request time-out that does not
        // work.
        RuntimeOptions::clear();
        if (c.defaultTimeout)
            RuntimeOptions::set("defaultTimeout", c.defaultTimeout);
        start();
        // Shows which way is being tried: the first case has no default to fall back on.
        EXPECT_EQ(network->defaultTimeout(), c.defaultTimeout ? 150u : 0u);
        auto request = info(server.url("/stall"));
        request->timeout = c.requestTimeout;
        const std::string path = cachePathOf(server.url("/stall"));
        auto events = submit(std::move(request));
        drainUntilFinal(*events);
        // The header and 100 bytes came before the stall, so the time-out strikes in the middle of
        // the body.
        ASSERT_EQ(events->calls, (std::vector<std::string> { "header", "timeout" }));
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(fs::exists(path + "#temp"));
        // The manager goes while the answer is still stalled, and only then is the server let go.
        network.reset();
        server.releaseStalls();
    }
}

TEST_F(NetworkTest, PauseAndResumeSendRangeAndGiveAnIdenticalFile)
{
    TestHttpServer server;
    const std::string body = bigBody(1 << 20);
    const size_t stallAt = 300000;
    // Only a request without Range stalls, so the transfer after the pause can run to its end.
    server.route("/big", [&](const RecordedRequest& request) {
        TestResponse response = TestResponse::withBody(body);
        if (!request.header("Range")) {
            response.fault = TestResponse::Fault::StallAfter;
            response.faultOffset = stallAt;
        }
        return response;
    });
    start();
    auto events = submit(info(server.url("/big")));
    // Waiting for exactly 300000 bytes fixes the offset the resumed request must ask for. Pausing
    // earlier would make it depend on timing.
    drainUntil([&] { return events->lastLoaded == int64_t(stallAt); });
    // The pause gives up the running transfer and the resume sends a new request for the rest, as
    // the two requests recorded by the server show.
    network->pause();
    network->resume();
    drainUntilFinal(*events);

    // Two responses arrived, but the listener gets one header call: the pause does not show in
    // what it is told.
    ASSERT_EQ(events->calls, (std::vector<std::string> { "header", "success" }));
    EXPECT_EQ(readFile(events->path), body);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].header("Range"));
    // With 300000 bytes on hand, numbered 0 to 299999, the next byte wanted is 300000, so the
    // header reads "bytes=300000-".
    EXPECT_EQ(requests[1].header("Range"), "bytes=" + std::to_string(stallAt) + "-");
}

TEST_F(NetworkTest, AbortGivesExactlyOneOnAbort)
{
    for (bool whilePaused : { false, true }) {
        SCOPED_TRACE(whilePaused ? "while paused" : "while running");
        TestHttpServer server;
        TestResponse stalled = TestResponse::withBody(bigBody(100000));
        stalled.fault = TestResponse::Fault::StallAfter;
        stalled.faultOffset = 1000;
        server.route("/stall", stalled);
        start();
        const std::string path = cachePathOf(server.url("/stall"));
        int32_t id = 0;
        auto events = submit(info(server.url("/stall")), &id);
        EXPECT_GT(id, 0);
        // The transfer is surely under way here, with its header delivered, so the expected calls
        // below do not depend on timing.
        drainUntil([&] { return events->lastLoaded == 1000; });
        if (whilePaused)
            network->pause();
        // In the paused turn nothing is being transferred, yet the abort must still reach the
        // listener.
        network->abortTask(id);
        network->abortTask(id); // a second abort of the same running task
        drainUntilFinal(*events);
        network->abortTask(id); // the task is gone
        // Twenty rounds of about a millisecond give a wrongly queued second onAbort the time to
        // come out before the calls are compared.
        for (int i = 0; i < 20; ++i) {
            AsyncTaskPool::runMainThreadCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(events->calls, (std::vector<std::string> { "header", "abort" }));
        EXPECT_TRUE(events->deleted);
        EXPECT_FALSE(fs::exists(path + "#temp"));
        network.reset();
        server.releaseStalls();
    }
}

TEST_F(NetworkTest, RedirectChainIsFollowedAndLoopFails)
{
    TestHttpServer server;
    // The chain tries the three forms of a Location: a path from the root, "c" relative to /b and
    // a full address. It also mixes the statuses 301, 302 and 307.
    server.route("/a", TestResponse::redirectTo("/b", 301));
    server.route("/b", TestResponse::redirectTo("c", 302));
    server.route("/c", TestResponse::redirectTo(server.url("/final"), 307));
    server.route("/final", TestResponse::withBody("arrived"));
    server.route("/loop", TestResponse::redirectTo("/loop", 302));
    start();

    auto chain = submit(info(server.url("/a"), HttpMethodCode::MemoryGet));
    drainUntilFinal(*chain);
    ASSERT_EQ(chain->calls, (std::vector<std::string> { "header", "data" }));
    // The listener hears only of the last answer; the redirects on the way bring no header call.
    EXPECT_EQ(chain->headerStatuses[0], 200);
    EXPECT_EQ(chain->data, "arrived");
    EXPECT_EQ(chain->url, server.url("/final"));

    for (bool sync : { false, true }) {
        SCOPED_TRACE(sync ? "synchronous" : "asynchronous");
        // The server has already recorded the chain and perhaps an earlier turn, so the requests
        // of each turn are counted from here.
        const size_t before = server.requests().size();
        auto loop = std::make_shared<Events>();
        if (sync) {
            network->requestSync(info(server.url("/loop")), std::make_unique<RecordingListener>(loop));
            // No draining has happened, so the final call must have come inside requestSync().
            EXPECT_EQ(loop->finals, 1);
        } else {
            network->request(info(server.url("/loop")), std::make_unique<RecordingListener>(loop));
            drainUntilFinal(*loop);
        }
        EXPECT_EQ(loop->calls, (std::vector<std::string> { "error" }));
        // The first request and maxRedirects followed ones are sent. The redirect in the last
        // answer is the one that fails.
        EXPECT_EQ(server.requests().size() - before, size_t(HttpTask::maxRedirects + 1));
    }
}

TEST_F(NetworkTest, SynchronousRequestEndsBeforeTheCallReturns)
{
    TestHttpServer server;
    server.route("/data", TestResponse::withBody("sync body"));
    server.route("/moved", TestResponse::redirectTo("/data", 302));
    start();
    for (const char* target : { "/data", "/moved" }) {
        SCOPED_TRACE(target);
        auto events = std::make_shared<Events>();
        // Nothing drains the main-thread list here: the answer must not need it.
        EXPECT_EQ(network->requestSync(
                      info(server.url(target), HttpMethodCode::MemoryGet), std::make_unique<RecordingListener>(events)),
            -1);
        // The same result for both addresses: the second passes through a redirect, which must be
        // followed within the call too.
        EXPECT_EQ(events->calls, (std::vector<std::string> { "header", "data" }));
        EXPECT_EQ(events->headerStatuses, (std::vector<int32_t> { 200 }));
        EXPECT_EQ(events->data, "sync body");
        EXPECT_TRUE(events->deleted);
    }
}

// Before: a response without a length that never ended was written to the
// cache (or collected in memory) until the disk or memory ran out.
TEST_F(NetworkTest, EndlessResponseFailsAtTheSizeLimit)
{
    TestHttpServer server;
    TestResponse endless = TestResponse::withBody(bigBody(64 * 1024));
    endless.fault = TestResponse::Fault::Endless;
    server.route("/endless", endless);
    server.route("/small", TestResponse::withBody(bigBody(1000)));
    // The limit is 1 MiB, sixteen times the 64 KiB body and far above the 1000 bytes of /small. It
    // is set before start() makes the manager.
    RuntimeOptions::set("maxResponseSize", "1048576");
    start();
    for (int32_t method : { int32_t(HttpMethodCode::CachedGet), int32_t(HttpMethodCode::MemoryGet) }) {
        SCOPED_TRACE(method == HttpMethodCode::CachedGet ? "to the cache" : "to memory");
        const std::string path = cachePathOf(server.url("/endless"));
        auto events = submit(info(server.url("/endless"), method));
        drainUntilFinal(*events);
        // The header comes first, since nothing in it tells that the body will not end; the error
        // follows once the limit is passed.
        ASSERT_EQ(events->calls, (std::vector<std::string> { "header", "error" }));
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(fs::exists(path + "#temp"));
        // What was collected up to the limit is thrown away and not handed over as a short body.
        EXPECT_TRUE(events->data.empty());

        // The same manager must still serve a normal request after the failure.
        auto small = submit(info(server.url("/small"), method));
        drainUntilFinal(*small);
        EXPECT_EQ(small->calls.back(), method == HttpMethodCode::CachedGet ? "success" : "data");
    }
}

// Before: the synchronous wait ended only with the transfer, and the
// transport's time-out counts idle time alone, so a server sending a byte now
// and then held the main thread as long as it liked.
TEST_F(NetworkTest, TricklingSyncRequestTimesOutInAll)
{
    TestHttpServer server;
    // Ten bytes come at once and the other 90 one by one, 50 ms apart: 90 * 50 ms = 4.5 s.
    TestResponse trickle = TestResponse::withBody(bigBody(100));
    trickle.fault = TestResponse::Fault::TrickleAfter;
    trickle.faultOffset = 10;
    trickle.trickleMilliseconds = 50; // 4.5 s in all, never idle for the time-out
    server.route("/trickle", trickle);
    start();
    for (int32_t method : { int32_t(HttpMethodCode::MemoryGet), int32_t(HttpMethodCode::CachedGet) }) {
        SCOPED_TRACE(method == HttpMethodCode::CachedGet ? "to the cache" : "to memory");
        auto request = info(server.url("/trickle"), method);
        // 300 ms is longer than each gap of 50 ms and much shorter than the 4.5 s in all, so only
        // a limit on the total time can end this request.
        request->timeout = 300;
        const std::string path = cachePathOf(server.url("/trickle"));
        auto events = std::make_shared<Events>();
        EXPECT_EQ(-1, network->requestSync(std::move(request), std::make_unique<RecordingListener>(events)));
        // The time-out stands alone: no header call comes before it, although the server had begun
        // to answer.
        EXPECT_EQ(events->calls, (std::vector<std::string> { "timeout" }));
        EXPECT_FALSE(fs::exists(path + "#temp"));
    }
    // The server is local to this test and goes before TearDown runs, so the manager is taken down
    // here.
    network.reset();
}

TEST_F(NetworkTest, UntrustedCertificateAndUnsupportedUrlsFail)
{
    // Signed by the authority that this case trusts, but for another name, so only the check of
    // the host name can refuse it.
    TestHttpServer wrongHost(authority.issue({ "DNS:wrong.example.invalid" }));
    wrongHost.route("/x", TestResponse::withBody("secret"));
    // The reverse: the right name, but the manager is not told of the authority that signed it.
    TestHttpServer unknownAuthority(authority.issueForLoopback());
    unknownAuthority.route("/x", TestResponse::withBody("secret"));
    // The file exists, so the file URL fails because of its scheme and not because there is
    // nothing to read.
    writeFile(dir.path() / "local.txt", "local");
    struct {
        const char* name;
        std::string url;
        bool trust;
    } cases[] = {
        { "certificate for another host", wrongHost.url("/x"), true },
        { "unknown authority", unknownAuthority.url("/x"), false },
        { "file URL", "file://" + (dir.path() / "local.txt").string(), true },
        { "unparsable URL", "::not a url", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.trust);
        auto events = submit(info(c.url, HttpMethodCode::MemoryGet));
        drainUntilFinal(*events);
        // The error comes without a header call, so no answer from a refused server got through to
        // the listener.
        EXPECT_EQ(events->calls, (std::vector<std::string> { "error" }));
        network.reset();
    }
}

TEST_F(NetworkTest, ErrorStatusIsDeliveredButKeepsExistingFile)
{
    TestHttpServer server;
    server.route("/missing", TestResponse::withBody("not found page", 404));
    std::vector<std::string> marked;
    // Uses the folder that start() gives to the manager. start() takes this cache over, and
    // `marked` then shows what the manager marked.
    cacheForNextStart = std::make_unique<RecordingCache>((dir.path() / "cache").string(), marked);
    start();
    const std::string url = server.url("/missing");
    const std::string path = cachePathOf(url);

    auto first = submit(info(url));
    drainUntilFinal(*first);
    // A 404 counts as a finished request: the status is in the header call and the page is
    // delivered like any other body.
    ASSERT_EQ(first->calls, (std::vector<std::string> { "header", "success" }));
    EXPECT_EQ(first->headerStatuses[0], 404);
    EXPECT_EQ(readFile(path), "not found page"); // no file yet: the body is delivered

    // Now there is something to lose. The second request must still end in success, but the error
    // page may not replace this file.
    writeFile(path, "the good copy");
    auto second = submit(info(url));
    drainUntilFinal(*second);
    ASSERT_EQ(second->calls, (std::vector<std::string> { "header", "success" }));
    EXPECT_EQ(readFile(path), "the good copy");
    EXPECT_FALSE(fs::exists(path + "#temp"));
    // Neither of the two requests may mark the URL, or the page would later pass for the real
    // file.
    EXPECT_TRUE(marked.empty()) << "an error page was marked as cached";

    // In memory there is no older copy to protect, so the page itself is delivered.
    auto memory = submit(info(url, HttpMethodCode::MemoryGet));
    drainUntilFinal(*memory);
    EXPECT_EQ(memory->headerStatuses, (std::vector<int32_t> { 404 }));
    EXPECT_EQ(memory->data, "not found page");
}

// A failed request puts one error line (type 2) on the FPS board naming the
// URL and, for errors, the response code; a good one puts none.
TEST_F(NetworkTest, FailuresPutTheirLineOnTheBoard)
{
    TestHttpServer server;
    server.route("/ok", TestResponse::withBody("fine"));
    server.route("/missing", TestResponse::withBody("not found page", 404));
    TestResponse dropped = TestResponse::withBody(bigBody(200000));
    dropped.fault = TestResponse::Fault::DropAfter;
    dropped.faultOffset = 5000;
    server.route("/drop", dropped);
    TestResponse stalled = TestResponse::withBody(bigBody(10000));
    stalled.fault = TestResponse::Fault::StallAfter;
    stalled.faultOffset = 100;
    server.route("/stall", stalled);
    start();
    // Each line begins with the type. The 404 has a line although its listener gets success or
    // data, the dropped transfer names the 200 it had received, and the time-out names no code.
    struct {
        const char* path;
        int32_t method;
        uint32_t timeout;
        std::string line; // empty: none
    } cases[] = {
        { "/ok", HttpMethodCode::MemoryGet, 0, "" },
        { "/missing", HttpMethodCode::CachedGet, 0,
            "2 Network Error: " + server.url("/missing") + " Response Code: 404" },
        { "/missing", HttpMethodCode::MemoryGet, 0,
            "2 Network Error: " + server.url("/missing") + " Response Code: 404" },
        { "/drop", HttpMethodCode::CachedGet, 0, "2 Network Error: " + server.url("/drop") + " Response Code: 200" },
        { "/stall", HttpMethodCode::MemoryGet, 150, "2 Network Timeout: " + server.url("/stall") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case is compared with the lines of its own request alone.
        boardLines.clear();
        auto request = info(server.url(c.path), c.method);
        request->timeout = c.timeout;
        auto events = submit(std::move(request));
        drainUntilFinal(*events);
        // The whole list is compared, so a second line for the same failure is an error as well.
        EXPECT_EQ(c.line.empty() ? std::vector<std::string>() : std::vector<std::string> { c.line }, boardLines);
    }
    // The last case has timed out, but the server still holds its answer, so the manager goes
    // first and the stall is released after it.
    network.reset();
    server.releaseStalls();
}

TEST_F(NetworkTest, UnwritableTempFileFails)
{
    TestHttpServer server;
    server.route("/f", TestResponse::withBody("content"));
    writeFile(dir.path() / "plain-file", "x");
    start();
    auto request = info(server.url("/f"), HttpMethodCode::FileGet);
    // "plain-file" is a file, so no folder of that name can be made and the temporary file cannot
    // be opened.
    request->savePath = (dir.path() / "plain-file" / "inside.bin").string();
    auto events = submit(std::move(request));
    drainUntilFinal(*events);
    EXPECT_EQ(events->calls, (std::vector<std::string> { "error" }));
}

TEST_F(NetworkTest, MethodsAreSentAsNamed)
{
    TestHttpServer server;
    // The body is sent back, so each case checks both what the server got and what the listener
    // was given.
    server.route("/m", [](const RecordedRequest& request) { return TestResponse::withBody("echo:" + request.body); });
    start();
    // The code alone picks the method, except for Other, which takes methodName. "delete" and
    // "options" must arrive in capitals, and a POST without a body must stay a POST.
    struct {
        int32_t code;
        const char* methodName;
        const char* body;
        const char* expectedMethod;
    } cases[] = {
        { HttpMethodCode::MemoryGet, "", "", "GET" },
        { HttpMethodCode::Head, "", "", "HEAD" },
        { HttpMethodCode::Post, "", "form=1", "POST" },
        { HttpMethodCode::Post, "", "", "POST" },
        { HttpMethodCode::Put, "", "put body", "PUT" },
        { HttpMethodCode::Other, "delete", "", "DELETE" },
        { HttpMethodCode::Other, "PATCH", "patch body", "PATCH" },
        { HttpMethodCode::Other, "options", "", "OPTIONS" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedMethod + std::string(" ") + c.body);
        const size_t before = server.requests().size();
        auto request = info(server.url("/m"), c.code);
        request->methodName = c.methodName;
        // The length leaves out the closing NUL, so the server must see exactly these characters.
        request->body.copy(c.body, std::strlen(c.body));
        auto events = submit(std::move(request));
        drainUntilFinal(*events);
        ASSERT_EQ(events->finals, 1);
        EXPECT_EQ(events->calls.back(), "data");
        auto requests = server.requests();
        // Exactly one request for each case, with none repeated under another method.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().method, c.expectedMethod);
        EXPECT_EQ(requests.back().body, c.body);
        // An answer to HEAD has no body, so the listener still gets its data call, but with
        // nothing in it. The std::string makes this a comparison of text and not of pointers.
        const std::string expectedData = c.expectedMethod == std::string("HEAD") ? "" : std::string("echo:") + c.body;
        EXPECT_EQ(events->data, expectedData);
    }
}

TEST_F(NetworkTest, UploadSendsItsFile)
{
    TestHttpServer server;
    server.route("/upload", TestResponse::withBody("stored"));
    const fs::path file = dir.path() / "photo.png";
    const std::string content = bigBody(5000);
    writeFile(file, content);
    start();
    auto request = info(server.url("/upload"), HttpMethodCode::Upload);
    // For an upload savePath names the file to read, not one to write.
    request->savePath = file.string();
    request->name = "picture";
    const char form[] = "{\"user\":\"ann\",\"n\":3}";
    // sizeof counts the NUL, which must not keep the JSON from being read or end up in a form
    // field.
    request->body.copy(form, sizeof form); // with its NUL, as the file API sends it
    auto events = submit(std::move(request));
    drainUntilFinal(*events);
    EXPECT_EQ(events->data, "stored");

    auto recorded = server.requests().at(0);
    EXPECT_EQ(recorded.method, "POST");
    auto type = recorded.header("Content-Type").value_or("");
    // An assertion, because the boundary is cut out of this header next.
    ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
    // The sender picks the boundary, so the test takes it from behind the first '=' and builds the
    // expected body with it.
    const std::string boundary = type.substr(type.find('=') + 1);
    // Each member of the JSON becomes a form field, the string without its quotes and the number
    // as text: user gives ann and n gives 3. The file comes last, under the request's name and
    // with the last part of its path as file name.
    const std::string expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nann\r\n--"
        + boundary + "\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n3\r\n--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"photo.png\"\r\n"
          "Content-Type: application/octet-stream\r\n\r\n"
        + content + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(recorded.body, expected);

    auto missing = info(server.url("/upload"), HttpMethodCode::Upload);
    missing->savePath = (dir.path() / "absent.png").string();
    auto failed = submit(std::move(missing));
    drainUntilFinal(*failed);
    EXPECT_EQ(failed->calls, (std::vector<std::string> { "error" }));
    // Still the one request from before: an upload whose file cannot be read fails without
    // reaching the server.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(NetworkTest, EscapedUrlIsSentUnchanged)
{
    TestHttpServer server;
    server.route("/a%20b", TestResponse::withBody("spaced"));
    start();
    // Both spellings must arrive as /a%20b. The first is not escaped again, which would give
    // /a%2520b, and the raw space of the second is escaped.
    for (const char* path : { "/a%20b", "/a b" }) {
        SCOPED_TRACE(path);
        auto events = submit(info(server.url(path), HttpMethodCode::MemoryGet));
        drainUntilFinal(*events);
        EXPECT_EQ(events->data, "spaced");
        EXPECT_EQ(server.requests().back().target, "/a%20b");
    }
}

TEST_F(NetworkTest, ShutdownCallsNoListener)
{
    TestHttpServer server;
    TestResponse stalled = TestResponse::withBody(bigBody(100000));
    stalled.fault = TestResponse::Fault::StallAfter;
    stalled.faultOffset = 1000;
    server.route("/stall", stalled);
    start();
    auto events = submit(info(server.url("/stall")));
    // Makes sure that the shutdown meets a running transfer, with its header and 1000 bytes
    // delivered.
    drainUntil([&] { return events->lastLoaded == 1000; });
    network->shutdown();
    // Checked straight after the call and without draining, so the listener is destroyed inside
    // shutdown().
    EXPECT_TRUE(events->deleted);
    // Runs what the transfer may still have queued. None of it may reach the destroyed listener.
    for (int i = 0; i < 20; ++i)
        AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_EQ(events->finals, 0);

    // After shutdown (or before the manager started) a request fails rather
    // than waiting for a transfer that never comes.
    auto late = std::make_shared<Events>();
    network->requestSync(info(server.url("/stall")), std::make_unique<RecordingListener>(late));
    // The error arrives within the call: the list is not drained again, and the server is still
    // stalling this address.
    EXPECT_EQ(late->calls, (std::vector<std::string> { "error" }));
    server.releaseStalls();
}

} // namespace
} // namespace vorel::test
