// What a pay-ways reply offers: the styles in the server's order, the road
// codes, the first style chosen, the balances as shown and which balance
// styles cannot be chosen, and the discount.
#include "plsdk/pay/PLPayWays.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

JsonDocument parse(const char* text)
{
    JsonDocument reply;
    reply.Parse(text);
    return reply;
}

TEST(PLPayWaysTest, ReadsTheOfferedStylesInTheServersOrder)
{
    const struct {
        const char* reply;
        std::vector<uint64_t> offered;
        uint64_t firstSelected;
        bool alipayTwo;
        bool wxpayTwo;
    } cases[] = {
        { R"({"code":1,"ttb":"1","djq":"1","xingbi":"1","data":[{"z":1},{"z":2},{"z":3},{"z":4},{"z":5},{"z":6},{"z":10}]})",
            { PayStylePtb, PayStyleAlipay, PayStyleWx, PayStyleDjq, PayStyleGFAlipay, PayStyleGFWx, PayStyleStars },
            PayStylePtb, false, false },
        { R"({"code":1,"data":[{"z":31},{"z":32}]})", { PayStyleGFAlipay, PayStyleGFWx }, PayStyleGFAlipay, true,
            true },
        // Unknown codes, rows that are no objects: offered nothing, and the
        // first row still decides the style on arrival.
        { R"({"code":1,"data":[{"z":99},"x",{"z":"3"}]})", { PayStyleWx }, PayStyleNone, false, false },
        { R"({"code":1,"data":{"z":1}})", {}, PayStyleNone, false, false },
        { R"({"code":1})", {}, PayStyleNone, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const PLPayWays ways = PLPayWays::fromReply(parse(c.reply));
        EXPECT_EQ(ways.offered, c.offered);
        EXPECT_EQ(ways.firstSelected, c.firstSelected);
        EXPECT_EQ(ways.isAlipayTwo, c.alipayTwo);
        EXPECT_EQ(ways.isWxpayTwo, c.wxpayTwo);
    }
}

TEST(PLPayWaysTest, AnUnknownBalanceIsShownAsUnknownAndCannotBeChosen)
{
    const struct {
        const char* ttb;
        const char* line;
        bool canChoose;
    } cases[] = {
        { R"("125")", "（余额:125平台币）", true },
        { "7", "（余额:7平台币）", true },
        { R"("-3")", "（余额:-3平台币）", true },
        { R"("1e3")", "（余额:未知）", false },
        { R"("NaN")", "（余额:未知）", false },
        { R"(" 5")", "（余额:未知）", false },
        { "null", "（余额:未知）", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ttb);
        const std::string reply = std::string(R"({"code":1,"data":[{"z":1},{"z":2}],"ttb":)") + c.ttb + "}";
        const PLPayWays ways = PLPayWays::fromReply(parse(reply.c_str()));
        EXPECT_EQ(PLPayWays::balanceLine(ways.balances[0]), c.line);
        EXPECT_EQ(ways.canChoose(PayStylePtb), c.canChoose);
        // The first way cannot be chosen blind: nothing is chosen on arrival.
        EXPECT_EQ(ways.firstSelected, c.canChoose ? uint64_t(PayStylePtb) : uint64_t(PayStyleNone));
        EXPECT_TRUE(ways.canChoose(PayStyleAlipay));
    }
}

TEST(PLPayWaysTest, PadsBalancesToTheirPlacesWithoutRounding)
{
    const PLPayWays ways = PLPayWays::fromReply(
        parse(R"({"code":1,"data":[{"z":4},{"z":10}],"djq":"8.5","xingbi":"12.345","discount":"0.8"})"));
    EXPECT_EQ(PLPayWays::balanceLine(ways.balances[1]), "（余额:8.50元）");
    EXPECT_EQ(PLPayWays::balanceLine(ways.balances[2]), "（余额:12.345元）");
    EXPECT_EQ(ways.discount.textWithPlaces(2), "0.80");
}

} // namespace
} // namespace vorel::test
