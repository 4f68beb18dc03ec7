// Completion-handler tasks against a loopback server: one call per task on
// the named queue, the body bound, and no call after invalidation.
#include "platform/urlsession/CompletionSession.h"
#include "platform/foundation/ManualClock.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace vorel::test {
namespace {

using namespace vorel::platform;

// The session's queue runs on a run loop that the test drives by hand, so handlers run on the
// test's own thread and only while it runs the loop. That lets results and counters go without
// locks.
class CompletionSessionTest : public testing::Test {
protected:
    // Starts all the tasks before running the loop, then collects their results in the order they
    // complete, which need not be the order they were started in.
    std::vector<DataTaskResult> fetch(CompletionSession& session, std::string_view path, size_t tasks = 1)
    {
        std::vector<DataTaskResult> results;
        for (size_t i = 0; i < tasks; ++i) {
            session
                .dataTaskWithRequestCompletionHandler(MutableURLRequest(server.url(path)),
                    [this, &results](DataTaskResult result) {
                        // Guards the assumption behind the unlocked `results`: a handler on
                        // another thread would race with the predicate below.
                        EXPECT_EQ(std::this_thread::get_id(), loopThread);
                        results.push_back(std::move(result));
                    })
                ->resume();
        }
        EXPECT_TRUE(runLoop.runUntil([&] { return results.size() == tasks; }, 30));
        // Gives a second call for the same task the chance to arrive. With three tasks it would
        // make four results, which the callers' size checks catch.
        runLoop.runUntilIdle();
        return results;
    }

    TestHttpServer server;
    ManualClock clock;
    RunLoop runLoop { clock };
    // Declared after the run loop it is bound to, so it is destroyed before it.
    std::unique_ptr<DispatchQueue> queue = DispatchQueue::createOnRunLoop(runLoop, "test.completion");
    std::thread::id loopThread = std::this_thread::get_id();
};

// The bound of 1 << 20 bytes lies far above the 100,000 byte body, so the limit plays no part
// here.
TEST_F(CompletionSessionTest, EachTaskCompletesOnceOnTheQueueWithItsWholeBody)
{
    server.route("/ok", TestResponse::withBody(std::string(100000, 'b')));
    server.route("/error", TestResponse::withBody("server says no", 500));
    CompletionSession session(URLSessionConfiguration::defaultSessionConfiguration(), *queue, 1 << 20);

    auto ok = fetch(session, "/ok", 3);
    ASSERT_EQ(ok.size(), 3u);
    for (const auto& result : ok) {
        EXPECT_FALSE(result.error);
        ASSERT_TRUE(result.response);
        EXPECT_EQ(result.response->statusCode(), 200);
        EXPECT_EQ(result.body, std::string(100000, 'b'));
    }
    // An error status is no transport failure: the body comes with it.
    auto error = fetch(session, "/error");
    ASSERT_EQ(error.size(), 1u);
    EXPECT_FALSE(error[0].error);
    EXPECT_EQ(error[0].response->statusCode(), 500);
    EXPECT_EQ(error[0].body, "server says no");
}

// The bound is inclusive: 1000 bytes pass and 1001 fail. A body that is too long is dropped whole,
// so a caller gets an error and no truncated text.
TEST_F(CompletionSessionTest, ABodyPastTheBoundFailsTheTask)
{
    server.route("/exact", TestResponse::withBody(std::string(1000, 'x')));
    server.route("/long", TestResponse::withBody(std::string(1001, 'x')));
    CompletionSession session(URLSessionConfiguration::defaultSessionConfiguration(), *queue, 1000);

    auto exact = fetch(session, "/exact");
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_FALSE(exact[0].error);
    EXPECT_EQ(exact[0].body.size(), 1000u);

    auto tooLong = fetch(session, "/long");
    ASSERT_EQ(tooLong.size(), 1u);
    ASSERT_TRUE(tooLong[0].error);
    EXPECT_EQ(tooLong[0].error->code, URLErrorCode::DataLengthExceedsMaximum);
    EXPECT_TRUE(tooLong[0].body.empty());
}

TEST_F(CompletionSessionTest, NoHandlerRunsAfterInvalidation)
{
    TestResponse stalled = TestResponse::withBody("never");
    // The server holds the reply back, so the task is still unfinished when the session goes away.
    stalled.fault = TestResponse::Fault::StallAfter;
    server.route("/stall", stalled);
    int calls = 0;
    {
        // The inner scope destroys the session without an explicit invalidation, which has to
        // silence its handlers as well.
        CompletionSession session(URLSessionConfiguration::defaultSessionConfiguration(), *queue, 1000);
        session
            .dataTaskWithRequestCompletionHandler(
                MutableURLRequest(server.url("/stall")), [&calls](DataTaskResult) { ++calls; })
            ->resume();
        // Waits until the request has reached the server; otherwise the session might end before
        // the task had got anywhere.
        ASSERT_TRUE(runLoop.runUntil([&] { return !server.requests().empty(); }, 30));
    }
    // Runs whatever was already posted to the queue, so that a late call would be counted before
    // the check.
    runLoop.runUntilIdle();
    EXPECT_EQ(calls, 0);
}

TEST_F(CompletionSessionTest, ATaskIsInFlightFromItsMakingUntilItsHandlerBegins)
{
    TestResponse stalled = TestResponse::withBody("late");
    stalled.fault = TestResponse::Fault::StallAfter;
    server.route("/stall", stalled);
    CompletionSession session(URLSessionConfiguration::defaultSessionConfiguration(), *queue, 1000);
    EXPECT_EQ(session.tasksInFlight(), 0u);

    // Empty until the handler runs, which tells "not called yet" apart from "called and saw 0".
    std::optional<size_t> inFlightInHandler;
    // Reading the count inside the handler shows that the task is taken off before its handler
    // begins, not after it returns.
    auto task = session.dataTaskWithRequestCompletionHandler(
        MutableURLRequest(server.url("/stall")), [&](DataTaskResult) { inFlightInHandler = session.tasksInFlight(); });
    EXPECT_EQ(session.tasksInFlight(), 1u) << "made, not started";
    task->resume();
    ASSERT_TRUE(runLoop.runUntil([&] { return !server.requests().empty(); }, 30));
    runLoop.runUntilIdle();
    EXPECT_EQ(session.tasksInFlight(), 1u) << "the reply is held back";
    server.releaseStalls();
    ASSERT_TRUE(runLoop.runUntil([&] { return inFlightInHandler.has_value(); }, 30));
    EXPECT_EQ(*inFlightInHandler, 0u);
    EXPECT_EQ(session.tasksInFlight(), 0u);

    // Invalidation forgets the tasks under way.
    session.dataTaskWithRequestCompletionHandler(MutableURLRequest(server.url("/stall")), nullptr)->resume();
    // The server's list covers the whole test, so this second request brings it to 2. The task
    // counts as in flight although it has no handler.
    ASSERT_TRUE(runLoop.runUntil([&] { return server.requests().size() == 2; }, 30));
    EXPECT_EQ(session.tasksInFlight(), 1u);
    session.invalidateAndCancel();
    // The count drops at once, with no turn of the run loop in between.
    EXPECT_EQ(session.tasksInFlight(), 0u);
}

} // namespace
} // namespace vorel::test
