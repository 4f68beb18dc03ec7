// The state of an SDK run that the layers above the core keep in its
// context: one object per type for the run, dropped when the SDK stops,
// fresh for the next run; and the user centre's opener with it.
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

namespace vorel::test {
namespace {

struct RunCounter {
    RunCounter() { ++made; }
    ~RunCounter() { ++dropped; }
    static inline int made = 0;
    static inline int dropped = 0;
    int value { 0 };
};

class PLSdkContextTest : public PlatformSdkTest { };

TEST_F(PLSdkContextTest, RunStateIsOnePerRunAndGoesWithIt)
{
    RunCounter::made = RunCounter::dropped = 0;
    startSdk();
    RunCounter& first = PLSdkContext::current().runState<RunCounter>();
    first.value = 7;
    EXPECT_EQ(&PLSdkContext::current().runState<RunCounter>(), &first);
    EXPECT_EQ(RunCounter::made, 1);

    PLSdkContext::stop();
    EXPECT_EQ(RunCounter::dropped, 1);
    startSdk();
    EXPECT_EQ(PLSdkContext::current().runState<RunCounter>().value, 0);
    EXPECT_EQ(RunCounter::made, 2);
}

TEST_F(PLSdkContextTest, TheUserCentreOpenerBelongsToTheRun)
{
    // Before the SDK starts there is nothing to install it in.
    TSQHelperBtn::setUserCentreOpener([](std::function<void()>) {});
    startSdk();
    EXPECT_FALSE(PLSdkContext::current().userCentreOpener());

    TSQHelperBtn::setUserCentreOpener([](std::function<void()>) {});
    EXPECT_TRUE(PLSdkContext::current().userCentreOpener());
    PLSdkContext::stop();
    startSdk();
    EXPECT_FALSE(PLSdkContext::current().userCentreOpener());
}

// Tests wait on this count rather than on a quiet spell at the server.
TEST_F(PLSdkContextTest, RequestsOfBothClientsAreInFlightUntilTheirCallbacksRun)
{
    startSdk();
    EXPECT_EQ(PLSdkContext::current().requestsInFlight(), 0u) << "no client made yet";
    ApiReply held = ApiReply::withJson(R"({"a":1})");
    held.fault = ApiReply::Fault::Stall;
    server.reply("sdkhome/index", held);
    server.reply("Sdkhome/yzm", held);
    std::vector<size_t> inFlightInCallbacks;
    const auto record = [&] { inFlightInCallbacks.push_back(PLSdkContext::current().requestsInFlight()); };
    const JsonDocument none(rapidjson::kObjectType);
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "sdkhome/index", none, [&](const JsonValue&) { record(); }, [&](const platform::URLError&) { record(); });
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        "Sdkhome/yzm", none, [&](const JsonValue&) { record(); }, [&](const platform::URLError&) { record(); });
    EXPECT_EQ(PLSdkContext::current().requestsInFlight(), 2u);
    ASSERT_TRUE(runUntil([&] { return server.requests().size() == 2; }));
    runLoop.runUntilIdle();
    EXPECT_EQ(PLSdkContext::current().requestsInFlight(), 2u) << "both replies are held back";

    server.releaseStalls();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    ASSERT_EQ(inFlightInCallbacks.size(), 2u);
    EXPECT_EQ(inFlightInCallbacks.back(), 0u);
    EXPECT_EQ(PLSdkContext::current().requestsInFlight(), 0u);
}

} // namespace
} // namespace vorel::test
