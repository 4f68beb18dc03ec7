// Sessions with a URL cache against a loopback server: a fresh reply answers
// without the server, a stale one is revalidated and a 304 brings the kept
// body back, unsafe methods are never kept and make the kept reply obsolete,
// and the reload policy always asks the server.
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/urlsession/URLCache.h"
#include "platform/urlsession/URLSession.h"
#include "tests/platform/urlsession/RecordingDelegate.h"
#include "tests/support/TestHttpServer.h"

#include <atomic>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// Every run uses a new session and a new delegate, while cache, clock and server last for the
// whole test. What one run remembers from another therefore comes through the cache, and counting
// the server's requests shows whether it was used.
class URLSessionCacheTest : public testing::Test {
protected:
    // The members are built before this body runs, so `cache` exists although it is declared
    // further down.
    URLSessionCacheTest() { configuration.setURLCache(cache); }

    // Runs `request` in a fresh session of `configuration` to its completion.
    DelegateLog run(const MutableURLRequest& request)
    {
        // A new delegate per run keeps the log to this one request.
        delegate = std::make_shared<RecordingDelegate>();
        auto session = URLSession::sessionWithConfiguration(configuration, delegate, *queue);
        session->dataTaskWithRequest(request)->resume();
        DelegateLog log = delegate->waitForCompletion();
        // The log is already copied, so whatever the ending session reports no longer reaches the
        // caller.
        session->invalidateAndCancel();
        return log;
    }
    DelegateLog get(std::string_view path) { return run(MutableURLRequest(server.url(path))); }
    // Counts by the exact target the server saw, so other paths in the same test do not disturb
    // the figure.
    size_t requestsTo(std::string_view target) const
    {
        size_t count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.target == target;
        return count;
    }
    // An ASSERT in here leaves only this helper; the calling test goes on with its next line.
    static void expectSuccess(const DelegateLog& log, std::string_view body)
    {
        ASSERT_EQ(log.completions.size(), 1u);
        // The message is built only when the check fails, which is when there is an error to
        // dereference.
        EXPECT_FALSE(log.completions[0]) << log.completions[0]->description;
        ASSERT_EQ(log.responses.size(), 1u);
        EXPECT_EQ(log.responses[0].statusCode(), 200);
        EXPECT_EQ(log.body, body);
    }
    static TestResponse reply(std::string body, TestHeaders headers)
    {
        TestResponse response = TestResponse::withBody(std::move(body));
        // Replaces the whole header list, so a reply carries the caching fields its test names and
        // none set by withBody.
        response.headers = std::move(headers);
        return response;
    }

    TestHttpServer server;
    std::unique_ptr<DispatchQueue> queue = DispatchQueue::createSerial("test.delegate");
    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(1700000000);
    std::shared_ptr<URLCache> cache = std::make_shared<URLCache>(1 << 20, clock);
    URLSessionConfiguration configuration;
};

TEST_F(URLSessionCacheTest, AFreshReplyAnswersWithoutTheServer)
{
    server.route("/fresh", reply("kept body", { { "Cache-Control", "max-age=60" }, { "X-Served", "1" } }));
    expectSuccess(get("/fresh"), "kept body");
    // 59 s after storing, the last whole second within max-age=60.
    clock->set(1700000059);

    // The fragment is not part of the cache key, so this finds the reply kept for "/fresh".
    DelegateLog again = get("/fresh#part");
    expectSuccess(again, "kept body");
    // The kept reply comes with its header fields, and its expected length is the 9 bytes of "kept
    // body".
    EXPECT_EQ(again.responses[0].valueForHTTPHeaderField("X-Served"), "1");
    EXPECT_EQ(again.responses[0].expectedContentLength(), 9);
    EXPECT_EQ(requestsTo("/fresh"), 1u);

    // Exactly 60 s is already too old. The reply has no validator, so the whole body is fetched
    // again.
    clock->set(1700000060);
    expectSuccess(get("/fresh"), "kept body");
    EXPECT_EQ(requestsTo("/fresh"), 2u) << "stale after 60 s: fetched again";
}

TEST_F(URLSessionCacheTest, AStaleReplyIsRevalidatedAndA304GivesTheKeptBody)
{
    const std::string modified = "Tue, 14 Nov 2023 20:00:00 GMT";
    struct {
        const char* name;
        TestHeaders validators;
        const char* requestField;
        const char* expectedValue;
    } cases[] = {
        { "ETag", { { "ETag", "\"v1\"" } }, "If-None-Match", "\"v1\"" },
        { "Last-Modified", { { "Last-Modified", modified } }, "If-Modified-Since", modified.c_str() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = std::string("/stale-") + c.requestField;
        TestHeaders headers = c.validators;
        // Stale from the start, so the clock need not move for the next request to revalidate.
        headers.emplace_back("Cache-Control", "max-age=0");
        // `headers` is captured by copy because it ends with this round of the loop, while the
        // route stays with the server.
        server.route(target, [&, headers](const RecordedRequest& request) {
            // The 304 has an empty body, so a "stored body" that follows a matching validator can
            // only come from the cache.
            if (request.header(c.requestField) == c.expectedValue) {
                TestResponse notModified = reply("", { { "X-Checked", "yes" } });
                notModified.status = 304;
                return notModified;
            }
            return reply("stored body", headers);
        });
        expectSuccess(get(target), "stored body");

        // The second round shows that the entry survived its first update. The 304 does not repeat
        // the validator, so the old one has to be kept for the next request.
        for (int round = 0; round < 2; ++round) {
            DelegateLog log = get(target);
            expectSuccess(log, "stored body");
            // Only the 304 carries this field, so the delegate sees the updated header fields. The
            // length stays the 11 bytes of the kept body.
            EXPECT_EQ(log.responses[0].valueForHTTPHeaderField("X-Checked"), "yes");
            EXPECT_EQ(log.responses[0].expectedContentLength(), 11);
        }
        auto requests = server.requests();
        ASSERT_EQ(requestsTo(target), 3u);
        // Indexed from the end because the server's list also holds the requests of the earlier
        // row. The first of these three had nothing kept to validate; the other two did.
        EXPECT_FALSE(requests[requests.size() - 3].header(c.requestField));
        EXPECT_EQ(requests[requests.size() - 2].header(c.requestField), c.expectedValue);
        EXPECT_EQ(requests.back().header(c.requestField), c.expectedValue);
    }
}

TEST_F(URLSessionCacheTest, ANewReplyToARevalidationReplacesTheKeptOne)
{
    // Atomic because the route reads it while answering, which may be on another thread than the
    // test's.
    std::atomic<int> version = 1;
    server.route("/changing", [&](const RecordedRequest&) {
        const std::string number = std::to_string(version.load());
        // An ETag without a lifetime: the reply is kept but has to be checked with the server each
        // time.
        return reply("version " + number, { { "ETag", "\"" + number + "\"" } });
    });
    expectSuccess(get("/changing"), "version 1");
    version = 2;
    expectSuccess(get("/changing"), "version 2");
    // The request offered the old validator, and the server answered with a full reply instead of
    // a 304.
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"1\"");
    expectSuccess(get("/changing"), "version 2");
    // The new validator proves that the second reply took the first one's place, headers included.
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"2\"");
}

// The reply to every method allows 600 s, so it is the method alone that keeps the POST, PUT and
// DELETE replies out of the cache.
TEST_F(URLSessionCacheTest, UnsafeMethodsAreNeverKeptAndMakeTheKeptReplyObsolete)
{
    server.route("/item", [](const RecordedRequest& request) {
        return reply(request.method + " reply", { { "Cache-Control", "max-age=600" } });
    });
    for (const char* method : { "POST", "PUT", "DELETE" }) {
        SCOPED_TRACE(method);
        expectSuccess(get("/item"), "GET reply");
        // Counted after the first GET, which may or may not reach the server: in later rounds the
        // GET at the end of the round before has already filled the cache.
        const size_t before = requestsTo("/item");
        expectSuccess(get("/item"), "GET reply");
        EXPECT_EQ(requestsTo("/item"), before) << "kept";

        MutableURLRequest change(server.url("/item"));
        ASSERT_TRUE(change.setHTTPMethod(method));
        change.setHTTPBody(bytes("data"));
        expectSuccess(run(change), std::string(method) + " reply");
        // Sent twice: if the first reply had been kept, this one would not reach the server and
        // the count would be one short.
        expectSuccess(run(change), std::string(method) + " reply");
        EXPECT_EQ(requestsTo("/item"), before + 2) << "never answered from the cache";

        expectSuccess(get("/item"), "GET reply");
        // Two changes and one GET. Had the kept reply stayed, the GET would have been answered
        // without the server and the count would be before + 2.
        EXPECT_EQ(requestsTo("/item"), before + 3) << "the kept GET reply was dropped";
    }
}

// All rows but "nothing to go by" state a lifetime of 600 s, so they would be kept if the rule
// named in the row did not prevent it. Asking twice and counting two requests shows that nothing
// was.
TEST_F(URLSessionCacheTest, RepliesTheRulesForbidAreNotKept)
{
    struct {
        const char* name;
        TestHeaders reply;
        TestHeaders request;
    } cases[] = {
        { "no-store", { { "Cache-Control", "no-store, max-age=600" } }, {} },
        { "nothing to go by", { { "Content-Type", "text/plain" } }, {} },
        { "Vary *", { { "Cache-Control", "max-age=600" }, { "Vary", "*" } }, {} },
        { "the request says no-store", { { "Cache-Control", "max-age=600" } }, { { "Cache-Control", "no-store" } } },
        { "the request has its own validator", { { "Cache-Control", "max-age=600" } },
            { { "If-None-Match", "\"x\"" } } },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A path for each row keeps its count apart from the others.
        const std::string target = "/forbidden-" + std::to_string(index++);
        server.route(target, reply("body", c.reply));
        MutableURLRequest request(server.url(target));
        for (const auto& [name, value] : c.request)
            ASSERT_TRUE(request.setValueForHTTPHeaderField(value, name));
        expectSuccess(run(request), "body");
        expectSuccess(run(request), "body");
        EXPECT_EQ(requestsTo(target), 2u);
    }
}

TEST_F(URLSessionCacheTest, VaryKeepsOneReplyForTheRequestFieldsItNames)
{
    server.route("/varied", [](const RecordedRequest& request) {
        // The body names the language that was asked for, so a reply served to the wrong request
        // would show in its text.
        return reply("in " + request.header("Accept-Language").value_or("none"),
            { { "Cache-Control", "max-age=600" }, { "Vary", "Accept-Language" } });
    });
    auto inLanguage = [&](const char* language) {
        MutableURLRequest request(server.url("/varied"));
        EXPECT_TRUE(request.setValueForHTTPHeaderField(language, "Accept-Language"));
        return run(request);
    };
    expectSuccess(inLanguage("en"), "in en");
    expectSuccess(inLanguage("en"), "in en");
    EXPECT_EQ(requestsTo("/varied"), 1u);
    expectSuccess(inLanguage("fr"), "in fr");
    EXPECT_EQ(requestsTo("/varied"), 2u);
    // Leaving the field out is a difference too, so the kept reply does not answer here.
    expectSuccess(get("/varied"), "in none");
    EXPECT_EQ(requestsTo("/varied"), 3u);
}

TEST_F(URLSessionCacheTest, ReloadIgnoringLocalCacheDataAlwaysAsksTheServer)
{
    server.route("/reload", reply("body", { { "Cache-Control", "max-age=600" }, { "ETag", "\"v1\"" } }));
    configuration.setRequestCachePolicy(URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    expectSuccess(get("/reload"), "body");
    expectSuccess(get("/reload"), "body");
    EXPECT_EQ(requestsTo("/reload"), 2u);
    // An ETag was kept from the first run, but this policy does not offer it: the server gets a
    // plain request and sends the whole body.
    EXPECT_FALSE(server.requests().back().header("If-None-Match"));

    // What it fetched is kept for requests under the protocol's rules.
    configuration.setRequestCachePolicy(URLRequestCachePolicy::UseProtocolCachePolicy);
    // The count stays at 2, so this reply came from the cache, which the reloads had filled.
    expectSuccess(get("/reload"), "body");
    EXPECT_EQ(requestsTo("/reload"), 2u);
}

TEST_F(URLSessionCacheTest, ASessionWithoutACacheAlwaysAsksTheServer)
{
    server.route("/uncached", reply("body", { { "Cache-Control", "max-age=600" } }));
    configuration.setURLCache(nullptr);
    expectSuccess(get("/uncached"), "body");
    expectSuccess(get("/uncached"), "body");
    EXPECT_EQ(requestsTo("/uncached"), 2u);
    // The fixture's cache still exists; it stays empty because the session no longer refers to it.
    EXPECT_EQ(cache->currentMemoryUsage(), 0u);
}

TEST_F(URLSessionCacheTest, TheDefaultConfigurationUsesTheSharedCacheAsItIsWhenARequestStarts)
{
    server.route("/shared", reply("body", { { "Cache-Control", "max-age=600" } }));
    // Drops the cache that the fixture's constructor had set. The shared one is installed only
    // after this, which shows that the configuration looks it up later and does not hold on to the
    // one present now.
    configuration = URLSessionConfiguration::defaultSessionConfiguration();
    EXPECT_EQ(configuration.requestCachePolicy(), URLRequestCachePolicy::UseProtocolCachePolicy);
    URLCache::setSharedURLCache(cache);
    expectSuccess(get("/shared"), "body");
    expectSuccess(get("/shared"), "body");
    EXPECT_EQ(requestsTo("/shared"), 1u);
    EXPECT_GT(cache->currentMemoryUsage(), 0u);

    // Puts the standard cache back, so other tests in the process do not get this one, and shows
    // that the same configuration follows the change.
    URLCache::setSharedURLCache(nullptr);
    expectSuccess(get("/shared"), "body");
    EXPECT_EQ(requestsTo("/shared"), 2u);
}

// The 302 is not kept, so "/moved" reaches the server each time. The target's reply is stored
// under "/target" and then serves both the redirected and the direct request.
TEST_F(URLSessionCacheTest, ARedirectsTargetIsKeptUnderItsOwnURL)
{
    server.route("/moved", TestResponse::redirectTo("/target", 302));
    server.route("/target", reply("target body", { { "Cache-Control", "max-age=600" } }));
    expectSuccess(get("/moved"), "target body");
    expectSuccess(get("/moved"), "target body");
    EXPECT_EQ(requestsTo("/moved"), 2u);
    EXPECT_EQ(requestsTo("/target"), 1u);
    expectSuccess(get("/target"), "target body");
    EXPECT_EQ(requestsTo("/target"), 1u);
}

TEST_F(URLSessionCacheTest, AReplyAnsweredFromTheCacheCanBeRefused)
{
    server.route("/refused", reply("body", { { "Cache-Control", "max-age=600" } }));
    expectSuccess(get("/refused"), "body");
    // Written out instead of using run(), which would replace the delegate and with it the answer
    // set on the next line.
    delegate = std::make_shared<RecordingDelegate>();
    delegate->responseAnswer = URLSessionResponseDisposition::Cancel;
    auto session = URLSession::sessionWithConfiguration(configuration, delegate, *queue);
    session->dataTaskWithRequest(MutableURLRequest(server.url("/refused")))->resume();
    DelegateLog log = delegate->waitForCompletion();
    session->invalidateAndCancel();
    ASSERT_EQ(log.completions.size(), 1u);
    ASSERT_TRUE(log.completions[0]);
    // A cached reply also goes through the delegate's decision: refusing it ends the task as
    // cancelled and delivers no body.
    EXPECT_EQ(log.completions[0]->code, URLErrorCode::Cancelled);
    EXPECT_TRUE(log.body.empty());
    // Still the one request that filled the cache, so the refused reply did not come from the
    // server.
    EXPECT_EQ(requestsTo("/refused"), 1u);
}

} // namespace
} // namespace vorel::test
