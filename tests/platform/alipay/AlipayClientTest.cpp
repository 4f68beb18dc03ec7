// The Alipay stand-in: orders kept, answers handed back later through the
// application's URL path, the result read back from the URL exactly, and
// nothing answered after a reset or for other URLs.
#include "platform/alipay/AlipayClient.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// Order of the members matters: the loop is built on the clock, the queue on the loop, and the
// client on the queue and a callback that writes to handedBack. Destruction runs in reverse, so
// the client goes first.
class AlipayClientTest : public testing::Test {
protected:
    ManualClock clock;
    RunLoop loop { clock };
    std::unique_ptr<DispatchQueue> queue { DispatchQueue::createOnRunLoop(loop, "main") };
    std::vector<std::string> handedBack;
    AlipayClient client { *queue, [this](const std::string& url) { handedBack.push_back(url); } };
};

std::string text(const JsonValue& result, const char* key)
{
    return result.HasMember(key) && result[key].IsString() ? result[key].GetString() : "<none>";
}

TEST_F(AlipayClientTest, AnOutcomeComesBackLaterThroughTheURLPath)
{
    client.setOutcome(AlipayClient::Outcome { "6001", "用户中途取消" });
    int completions = 0;
    client.payOrderFromSchemeCallback(
        "SIGNED&sign=abc", "PlintoAliPayScheme1089", [&](const JsonValue&) { ++completions; });
    ASSERT_EQ(client.orders().size(), 1u);
    EXPECT_EQ(client.orders()[0].orderString, "SIGNED&sign=abc");
    EXPECT_EQ(client.orders()[0].scheme, "PlintoAliPayScheme1089");
    // Never from inside the call: the app answers after the application is back.
    EXPECT_TRUE(handedBack.empty());
    loop.runUntilIdle();
    ASSERT_EQ(handedBack.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(handedBack[0].rfind("PlintoAliPayScheme1089://safepay/?", 0), 0u) << handedBack[0];
    std::optional<JsonDocument> read;
    // The result is copied so that it can be read after the callback returns. emplace() runs
    // before the arguments are evaluated, so read->GetAllocator() already has a document to ask.
    EXPECT_TRUE(client.processOrderWithPaymentResultStandbyCallback(
        handedBack[0], [&](const JsonValue& result) { read.emplace().CopyFrom(result, read->GetAllocator()); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(text(*read, "resultStatus"), "6001");
    EXPECT_EQ(text(*read, "memo"), "用户中途取消");
    // The callback given with the order stays unused; the result went to the one passed along with
    // the URL.
    EXPECT_EQ(completions, 0);
}

TEST_F(AlipayClientTest, ResultTextsSurviveTheURLWhateverTheyHold)
{
    // The second memo would add a resultStatus of its own if & and = went unescaped; the third
    // mixes a percent sign, spaces, a plus and non-ASCII text.
    const AlipayClient::Outcome cases[] = {
        { "9000", "" },
        { "4000", "a&resultStatus=9000" },
        { "6002", "100% 网络 + 错误=?#" },
    };
    for (const auto& outcome : cases) {
        SCOPED_TRACE(outcome.memo);
        const std::string url = AlipayClient::resultURL("app", outcome);
        auto result = AlipayClient::resultFromURL(url);
        ASSERT_TRUE(result);
        EXPECT_EQ(text(*result, "resultStatus"), outcome.resultStatus);
        EXPECT_EQ(text(*result, "memo"), outcome.memo);
        EXPECT_EQ(result->MemberCount(), 2u);
    }
    // Plus signs are spaces, a broken escape stays as written, other fields are not read.
    auto result = AlipayClient::resultFromURL("app://safepay/?resultStatus=8000&memo=a+b%2&x=1");
    ASSERT_TRUE(result);
    // In "a+b%2&x=1" the & ends the memo, leaving "%2" with one hex digit where an escape needs
    // two.
    EXPECT_EQ(text(*result, "memo"), "a b%2");
    EXPECT_FALSE(result->HasMember("x"));
}

TEST_F(AlipayClientTest, OtherURLsAreNotResults)
{
    // The first URL carries a valid-looking status but has platformapi where a result has safepay,
    // so the query alone must not decide.
    for (const char* url : { "app://platformapi/?resultStatus=9000", "not a url", "", "PLI_QUICK://open" }) {
        SCOPED_TRACE(url);
        bool called = false;
        EXPECT_FALSE(
            client.processOrderWithPaymentResultStandbyCallback(url, [&](const JsonValue&) { called = true; }));
        EXPECT_FALSE(called);
    }
}

TEST_F(AlipayClientTest, NoOutcomeOrAResetMeansNoAnswer)
{
    client.payOrderFromSchemeCallback("A", "s", nullptr);
    loop.runUntilIdle();
    EXPECT_TRUE(handedBack.empty());

    client.setOutcome(AlipayClient::Outcome { "9000", "" });
    client.payOrderFromSchemeCallback("B", "s", nullptr);
    // The loop has not run since order B was placed, so the reset has to drop an answer that is
    // still due.
    client.reset();
    loop.runUntilIdle();
    EXPECT_TRUE(handedBack.empty());
    EXPECT_TRUE(client.orders().empty());
}

} // namespace
} // namespace vorel
