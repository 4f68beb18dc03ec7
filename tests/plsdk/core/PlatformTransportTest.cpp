// Both platform API clients against a transport that breaks: an order the
// server read before the connection was reset goes out once and fails, and a
// reply dripping a byte a second fails once at the settings' deadline.
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <chrono>
#include <memory>

namespace vorel::test {
namespace {

// Callbacks are counted and not just flagged, so that a second one for the same request shows up
// as a wrong count.
struct Outcome {
    int successes { 0 };
    int failures { 0 };
    platform::URLError error;
    bool done() const { return successes + failures > 0; }
};

enum class Client { Scrambled, Form };

struct ClientCase {
    const char* name;
    Client client;
    std::string_view warmPath; // a request that leaves a connection pooled
    std::string_view orderPath;
};

// Both tests run every row, so each client faces the same faults with an order path of its own.
const ClientCase clientCases[] = {
    { "scrambled coin order", Client::Scrambled, "login/setTime", "Ttbpaynew/ttbnew" },
    { "form Alipay order", Client::Form, "Index/adddllog", "Alipayapp/apppayios" },
};

class PlatformTransportTest : public PlatformSdkTest {
protected:
    // Posts an order's parameters to `path` by `client` and runs the loop
    // until a callback came.
    std::shared_ptr<Outcome> post(Client client, std::string_view path)
    {
        // The callbacks share ownership of the outcome, so one that comes after the wait has given
        // up still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        auto parameters = parseJson(R"({"z":"ptb","p":"6.00","b":"4.80"})");
        PlatformSuccess success = [outcome](const JsonValue&) { ++outcome->successes; };
        PlatformFailure failure = [outcome](const platform::URLError& error) {
            ++outcome->failures;
            outcome->error = error;
        };
        if (client == Client::Scrambled)
            NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(path, *parameters, success, failure);
        else
            TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(path, *parameters, success, failure);
        EXPECT_TRUE(runUntil([&] { return outcome->done(); }));
        // The wait ends at the first callback. Running the loop until idle lets a second one that
        // is already queued be counted as well.
        runLoop.runUntilIdle();
        return outcome;
    }
    size_t requestsFor(std::string_view path) const
    {
        size_t count = 0;
        // The server keeps its requests across the cases of a test. Counting by path keeps them
        // apart, as the two clients' order paths differ.
        for (const ApiRequest& request : server.requests())
            count += request.path == path;
        return count;
    }
};

TEST_F(PlatformTransportTest, AnOrderTheServerReadBeforeAResetIsSentOnceAndFails)
{
    startSdk();
    for (const auto& c : clientCases) {
        SCOPED_TRACE(c.name);
        server.replyJson(c.warmPath, R"({"z":1})");
        // This exchange leaves an open connection for the order to reuse. A reset on a reused
        // connection is where an HTTP client is most tempted to send the request again by itself.
        ASSERT_EQ(post(c.client, c.warmPath)->successes, 1);
        ApiReply reset = ApiReply::withJson(R"({"z":1,"b":"ok"})");
        // The scripted reply would be a success, but the connection is reset instead, so the
        // client can't know whether the order was taken.
        reset.fault = ApiReply::Fault::Reset;
        server.reply(c.orderPath, reset);

        auto outcome = post(c.client, c.orderPath);

        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(outcome->failures, 1);
        EXPECT_EQ(outcome->error.code, platform::URLErrorCode::NetworkConnectionLost);
        // The count comes from the server's side, so a silent resend would show even though the
        // caller got a single failure.
        EXPECT_EQ(requestsFor(c.orderPath), 1u) << "the order reached the server twice";
    }
}

TEST_F(PlatformTransportTest, ADripFailsOnceAtTheRequestDeadline)
{
    PlatformSettings settings;
    // Far below the default of 30 seconds, to keep the test short, and below the 10 second idle
    // time-out, so the two can be told apart by the time taken.
    settings.requestDeadline = 1.5;
    startSdk(settings);
    for (const auto& c : clientCases) {
        SCOPED_TRACE(c.name);
        // The body is 57 bytes, so at a byte a second it would take about 57 seconds. Each byte
        // arrives well within the idle time-out, which leaves the deadline as the one limit that
        // can end the request.
        ApiReply drip = ApiReply::withJson(R"({"z":1,"b":"a reply longer than the deadline in seconds"})");
        drip.fault = ApiReply::Fault::Drip;
        server.reply(c.orderPath, drip);

        // Real time is measured, because the fixture's own clock is a manual one.
        const auto started = std::chrono::steady_clock::now();
        auto outcome = post(c.client, c.orderPath);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(outcome->failures, 1);
        EXPECT_EQ(outcome->error.code, platform::URLErrorCode::TimedOut);
        EXPECT_GE(took, 1.5);
        EXPECT_LT(took, 10.0) << "the idle time-out (10 s) or the drip's end came first";
        EXPECT_EQ(requestsFor(c.orderPath), 1u);
    }
}

} // namespace
} // namespace vorel::test
