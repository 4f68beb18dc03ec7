/*
 * Runs a ChannelAggregator over a ScriptedChannel whose answers are fixed beforehand, and compares
 * the notifications that reach the host. A test calls make() to wire the two to one notification
 * centre, then init(), then sends a request and runs the loop until it is idle. Observers write
 * what was posted into m_posted, which tests clear after init() when they want to see only a later
 * result. Tests that go through several outcomes drop the aggregator and its observers at the end
 * of each round, because make() registers them anew. The last test needs none of this and checks
 * how channel configurations are parsed and refused.
 */
#include "platform/channel/ChannelAggregator.h"
#include "platform/channel/AggregatorNotifications.h"
#include "platform/channel/ScriptedChannel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace vorel;

namespace {

// A copy of one notification that outlives its delivery. The user info is kept as JSON text, so
// the tests compare member order and number format as well as values.
struct Posted {
    std::string name;
    std::string userInfo;
};

class ChannelAggregatorTest : public testing::Test {
protected:
    void make(ChannelOutcomes outcomes)
    {
        auto channel = std::make_unique<ScriptedChannel>(m_center, *m_queue, std::move(outcomes));
        // The address is taken before ownership moves to the aggregator. It is valid only as long
        // as that aggregator lives, so nothing may use m_channel after m_aggregator is reset.
        m_channel = channel.get();
        m_aggregator = std::make_unique<ChannelAggregator>(m_center, std::move(channel));
        for (const char* name :
            { AggregatorNotification::init, AggregatorNotification::login, AggregatorNotification::logout,
                AggregatorNotification::recharge, AggregatorNotification::pauseOver }) {
            // A null object means that notifications from whatever sender are recorded.
            m_center.addObserver(this, name, nullptr, [this](const Notification& notification) {
                m_posted.push_back({ std::string(notification.name), toJsonText(notification.userInfo) });
            });
        }
    }
    // The defaults, a key of 8 digits and a code of 32, are accepted. The loop is run before
    // returning, so the init result is already in m_posted when the caller goes on.
    void init(const char* key = "12345678", const char* code = "12345678901234567890123456789012")
    {
        const JsonValue none;
        m_aggregator->initWithConfigApplicationDidFinishLaunchingWithOptions({ key, code }, nullptr, none);
        m_runLoop.runUntilIdle();
    }
    // Members are destroyed in reverse order, m_posted first, so the observers that write into it
    // have to be gone before that starts.
    void TearDown() override { m_center.removeObserver(this); }

    // The order of these members matters: the queue is built on the loop, and the channel uses the
    // queue and the centre, so the aggregator that owns the channel is declared after them and
    // destroyed before them.
    RunLoop m_runLoop;
    std::unique_ptr<DispatchQueue> m_queue { DispatchQueue::createOnRunLoop(m_runLoop, "channel") };
    NotificationCenter m_center;
    ScriptedChannel* m_channel { nullptr };
    std::unique_ptr<ChannelAggregator> m_aggregator;
    std::vector<Posted> m_posted;
};

} // namespace

TEST_F(ChannelAggregatorTest, InitReportsTheChannelsOutcome)
{
    struct {
        ChannelOutcomes::Init outcome;
        const char* key;
        const char* expected;
    } cases[] = {
        { ChannelOutcomes::Init::Ok, "12345678", R"({"error":0,"msg":"init success"})" },
        { ChannelOutcomes::Init::Failed, "12345678", R"({"error":-1,"msg":"init fail"})" },
        { ChannelOutcomes::Init::Ok, "1234567", R"({"error":-1,"msg":"bad product key or code"})" },
        { ChannelOutcomes::Init::Ok, "1234567a", R"({"error":-1,"msg":"bad product key or code"})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        m_posted.clear();
        ChannelOutcomes outcomes;
        outcomes.init = c.outcome;
        make(outcomes);
        init(c.key);
        ASSERT_EQ(m_posted.size(), 1u);
        EXPECT_EQ(m_posted[0].name, AggregatorNotification::init);
        EXPECT_EQ(m_posted[0].userInfo, c.expected);
        // Resetting first ends the old aggregator before the next make() builds another. Assigning
        // the new one directly would have both alive on the same centre for a moment.
        m_aggregator = nullptr;
        m_center.removeObserver(this);
    }
}

TEST_F(ChannelAggregatorTest, LoginOutcomesReachTheHostWithTheUser)
{
    struct {
        ChannelOutcomes::Login outcome;
        const char* expected;
        const char* userId;
    } cases[] = {
        { ChannelOutcomes::Login::Ok, R"({"error":0,"user_token":"s-77"})", "77" },
        { ChannelOutcomes::Login::Cancelled, R"({"error":-2})", "" },
        { ChannelOutcomes::Login::Failed, R"({"error":-1})", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ChannelOutcomes outcomes;
        outcomes.login = c.outcome;
        outcomes.userId = "77";
        // The quotes would need escaping in JSON, but the nick is not part of the expected login
        // message, which carries only the session as the token.
        outcomes.userNick = "Nick \"Q\"";
        outcomes.sessionId = "s-77";
        make(outcomes);
        init();
        m_posted.clear();
        m_aggregator->login();
        EXPECT_TRUE(m_posted.empty()) << "the result comes later, not from within login()";
        m_runLoop.runUntilIdle();
        ASSERT_EQ(m_posted.size(), 1u);
        EXPECT_EQ(m_posted[0].name, AggregatorNotification::login);
        EXPECT_EQ(m_posted[0].userInfo, c.expected);
        // The script holds the user id 77 in each round, but it may be taken over only when the
        // login succeeds.
        EXPECT_EQ(m_aggregator->userId(), c.userId);
        m_aggregator = nullptr;
        m_center.removeObserver(this);
    }
}

TEST_F(ChannelAggregatorTest, RequestsBeforeInitAreRefused)
{
    make({});
    m_aggregator->login();
    // The refusal is posted from within login(), before the loop runs, unlike the result of a
    // login that was accepted.
    ASSERT_EQ(m_posted.size(), 1u);
    EXPECT_EQ(m_posted[0].userInfo, R"({"error":-3})");
    EXPECT_EQ(m_aggregator->payOrderInfoRoleInfo({}, {}), AggregatorError::notInitialised);
    // Gives a request that was wrongly queued the chance to reach the channel before its counters
    // are read.
    m_runLoop.runUntilIdle();
    EXPECT_EQ(m_channel->loginRequests(), 0);
    EXPECT_TRUE(m_channel->orders().empty());
}

TEST_F(ChannelAggregatorTest, PayHandsTheExactAmountAndReportsTheResult)
{
    struct {
        ChannelOutcomes::Pay outcome;
        int error;
    } cases[] = { { ChannelOutcomes::Pay::Ok, 0 }, { ChannelOutcomes::Pay::Failed, -400 },
        { ChannelOutcomes::Pay::Cancelled, -401 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        ChannelOutcomes outcomes;
        outcomes.pay = c.outcome;
        make(outcomes);
        init();
        m_posted.clear();
        AggregatorPayOrderInfo order;
        order.goodsId = "g1";
        order.cpOrderId = "cp-9";
        order.count = 3;
        // The amount is text and has to arrive unchanged. It is neither turned into a
        // floating-point number nor multiplied by the count, which would give 19.5.
        order.amount = "6.5";
        AggregatorRoleInfo role;
        role.roleId = "r1";
        // Zero only says that the request was taken. It is returned for the failed and cancelled
        // outcomes too, whose codes arrive later in the notification.
        EXPECT_EQ(m_aggregator->payOrderInfoRoleInfo(order, role), 0);
        m_runLoop.runUntilIdle();
        ASSERT_EQ(m_channel->orders().size(), 1u);
        // Refers into the channel's own list, so it must not be used after the aggregator is reset
        // below.
        const auto& sent = m_channel->orders()[0];
        EXPECT_EQ(sent.product.amount, "6.5");
        EXPECT_EQ(sent.product.count, 3);
        EXPECT_EQ(sent.product.productOrderID, "cp-9");
        EXPECT_EQ(sent.role.gameRoleID, "r1");
        ASSERT_EQ(m_posted.size(), 1u);
        // The order id is read back from what the channel received, so the test requires the two
        // to agree without fixing the id's form.
        EXPECT_EQ(m_posted[0].userInfo,
            R"({"error":)" + std::to_string(c.error) + R"(,"orderId":")" + sent.orderId + R"(","cpOrderId":"cp-9"})");
        m_aggregator = nullptr;
        m_center.removeObserver(this);
    }
}

TEST_F(ChannelAggregatorTest, LogoutClearsTheUser)
{
    make({});
    init();
    m_aggregator->login();
    m_runLoop.runUntilIdle();
    // Proves that a user was logged in, or the empty values after the logout would mean nothing.
    // The name comes from the default outcomes.
    ASSERT_EQ(m_aggregator->userNickname(), "player");
    m_posted.clear();
    m_aggregator->logout();
    m_runLoop.runUntilIdle();
    ASSERT_EQ(m_posted.size(), 1u);
    EXPECT_EQ(m_posted[0].name, AggregatorNotification::logout);
    EXPECT_EQ(m_posted[0].userInfo, R"({"error":0})");
    EXPECT_EQ(m_aggregator->userId(), "");
    // The channel has to forget its session as well, not only the aggregator its user.
    EXPECT_EQ(m_channel->sessionId(), "");
}

TEST_F(ChannelAggregatorTest, ASecondLoginWhileOneIsOpenOpensNoOther)
{
    make({});
    init();
    m_posted.clear();
    m_aggregator->login();
    m_aggregator->login();
    m_runLoop.runUntilIdle();
    // Both requests reach the channel, but the second joins the login that is already open, so one
    // result is posted for the two.
    EXPECT_EQ(m_channel->loginRequests(), 2);
    EXPECT_EQ(m_posted.size(), 1u);
    // With the first login finished, a new request gets a result of its own, which brings the
    // count to 2.
    m_aggregator->login();
    m_runLoop.runUntilIdle();
    EXPECT_EQ(m_posted.size(), 2u);
}

TEST(ChannelOutcomes, ReadsConfigurationsAndRefusesMistakes)
{
    std::string error;
    auto outcomes = ChannelOutcomes::fromJson(
        R"({"init":"failed","login":"cancelled","logout":"failed","pay":"cancelled","channelType":"9999",)"
        R"("user":{"id":"5","nick":"n","session":"s"}})",
        error);
    ASSERT_TRUE(outcomes) << error;
    EXPECT_EQ(outcomes->init, ChannelOutcomes::Init::Failed);
    EXPECT_EQ(outcomes->login, ChannelOutcomes::Login::Cancelled);
    EXPECT_EQ(outcomes->logout, ChannelOutcomes::Logout::Failed);
    EXPECT_EQ(outcomes->pay, ChannelOutcomes::Pay::Cancelled);
    EXPECT_EQ(outcomes->channelType, "9999");
    EXPECT_EQ(outcomes->userId, "5");

    struct {
        const char* text;
        // Each text holds one mistake. A misspelt name is refused and not skipped, the channel
        // type has to be a string of digits, and a member inside \"user\" is reported with its
        // path.
        const char* error;
    } bad[] = {
        { "[]", "the channel configuration is not a JSON object" },
        { R"({"login":"okay"})", "\"login\" has a value the channel does not know" },
        { R"({"logn":"ok"})", "unknown member \"logn\"" },
        { R"({"channelType":9999})", "\"channelType\" has a value the channel does not know" },
        { R"({"channelType":"99a"})", "\"channelType\" has a value the channel does not know" },
        { R"({"user":{"token":"x"}})", "unknown member \"user.token\"" },
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(ChannelOutcomes::fromJson(c.text, error));
        // The same string is used for all cases, so each refusal has to replace the message of the
        // one before.
        EXPECT_EQ(error, c.error);
    }
    vorel::test::TempDir dir;
    EXPECT_FALSE(ChannelOutcomes::fromFile(dir.path() / "missing.json", error));
    vorel::test::writeFile(dir.path() / "c.json", R"({"init":"failed"})");
    auto fromFile = ChannelOutcomes::fromFile(dir.path() / "c.json", error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(fromFile->init, ChannelOutcomes::Init::Failed);
}
