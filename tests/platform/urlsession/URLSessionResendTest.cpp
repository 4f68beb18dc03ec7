// Pooled connections and requests that must not reach the server twice: when
// the connection breaks after the server read such a request, the failure is
// the answer; a pooled connection that died first does not lose it; GETs keep
// using the pool and are sent again when a pooled connection turns out dead.
#include "platform/foundation/ManualClock.h"
#include "platform/urlsession/CompletionSession.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

using namespace vorel::platform;

// Answers `body` to a connection's first `answered` requests and resets the
// connection unanswered at a later one, as a server whose keep-alive ran out
// just as the request came.
TestHandler resetAfter(size_t answered, std::string body)
{
    return [answered, body](const RecordedRequest& request) {
        TestResponse response = TestResponse::withBody(body);
        if (request.onConnection > answered)
            response.fault = TestResponse::Fault::ResetWithoutReply;
        return response;
    };
}

class URLSessionResendTest : public testing::Test {
protected:
    // Runs `request` in the fixture's session, so that connections are pooled
    // between the calls, and returns its outcome.
    DataTaskResult fetch(MutableURLRequest request)
    {
        std::optional<DataTaskResult> outcome;
        session.dataTaskWithRequestCompletionHandler(request, [&](DataTaskResult result) { outcome = result; })
            ->resume();
        EXPECT_TRUE(runLoop.runUntil([&] { return outcome.has_value(); }, 30));
        runLoop.runUntilIdle();
        return outcome.value_or(DataTaskResult {});
    }
    DataTaskResult send(const std::string& method, std::string_view path)
    {
        MutableURLRequest request(server.url(path));
        request.setHTTPMethod(method);
        if (method != "DELETE")
            request.setHTTPBody(std::vector<uint8_t> { 'p', '=', '6' });
        return fetch(request);
    }
    // The requests the server read for `target`.
    std::vector<RecordedRequest> requestsFor(std::string_view target) const
    {
        std::vector<RecordedRequest> found;
        for (auto& request : server.requests()) {
            if (request.target == target)
                found.push_back(request);
        }
        return found;
    }
    // Leaves a kept-alive connection in the session's pool; its number.
    size_t warmPool(TestResponse reply = TestResponse::withBody("warm"))
    {
        server.route("/warm", reply);
        DataTaskResult warm = fetch(MutableURLRequest(server.url("/warm")));
        EXPECT_FALSE(warm.error);
        return server.requests().back().connection;
    }

    TestHttpServer server;
    ManualClock clock;
    RunLoop runLoop { clock };
    std::unique_ptr<DispatchQueue> queue = DispatchQueue::createOnRunLoop(runLoop, "test.resend");
    CompletionSession session { URLSessionConfiguration::defaultSessionConfiguration(), *queue, 1 << 20 };
};

TEST_F(URLSessionResendTest, AConnectionResetAfterTheServerReadTheRequestIsItsAnswer)
{
    TestResponse reset;
    reset.fault = TestResponse::Fault::ResetWithoutReply;
    server.route("/order", reset);
    for (const char* method : { "POST", "PUT", "DELETE", "PATCH" }) {
        SCOPED_TRACE(method);
        const size_t pooled = warmPool();
        const size_t before = requestsFor("/order").size();

        DataTaskResult result = send(method, "/order");

        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, URLErrorCode::NetworkConnectionLost) << result.error->description;
        auto orders = requestsFor("/order");
        ASSERT_EQ(orders.size(), before + 1) << "sent again after the server read it";
        EXPECT_EQ(orders.back().method, method);
        EXPECT_NE(orders.back().connection, pooled) << "went out on a pooled connection";
    }
}

TEST_F(URLSessionResendTest, APooledConnectionThatDiedDoesNotLoseAPost)
{
    server.route("/order", resetAfter(1, "paid"));
    TestResponse closing = TestResponse::withBody("warm");
    closing.fault = TestResponse::Fault::CloseAfterReply;
    struct {
        const char* name;
        TestResponse warm;
    } cases[] = {
        { "closed by the server after its last reply", closing },
        { "given up by the server when the next request came", TestResponse::withBody("warm") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t pooled = warmPool(c.warm);
        const size_t before = requestsFor("/order").size();

        DataTaskResult result = send("POST", "/order");

        EXPECT_FALSE(result.error) << result.error->description;
        EXPECT_EQ(result.body, "paid");
        auto orders = requestsFor("/order");
        ASSERT_EQ(orders.size(), before + 1);
        EXPECT_NE(orders.back().connection, pooled);
        EXPECT_EQ(orders.back().onConnection, 1u);
    }
}

TEST_F(URLSessionResendTest, GetsUseThePoolAndAreSentAgainWhenItFails)
{
    server.route("/page", resetAfter(2, "page"));
    const size_t pooled = warmPool();

    DataTaskResult reused = fetch(MutableURLRequest(server.url("/page")));
    ASSERT_FALSE(reused.error) << reused.error->description;
    EXPECT_EQ(requestsFor("/page").back().connection, pooled);

    // The third request on that connection is reset unanswered: a GET goes
    // again, on a new connection, and the caller sees only the page.
    DataTaskResult retried = fetch(MutableURLRequest(server.url("/page")));
    ASSERT_FALSE(retried.error) << retried.error->description;
    EXPECT_EQ(retried.body, "page");
    auto pages = requestsFor("/page");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].connection, pooled);
    EXPECT_NE(pages[2].connection, pooled);
}

} // namespace
} // namespace vorel::test
