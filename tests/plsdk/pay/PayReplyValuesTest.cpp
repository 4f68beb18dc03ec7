// Reading the platform's loosely typed reply values: codes as integers and
// values as texts, whatever type they came as; coupons made from them.
#include "plsdk/pay/PayReplyValues.h"
#include "plsdk/pay/PLCouponsModel.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// A parse failure is reported with its text but does not stop the test: the caller gets a default
// document and its own checks go on.
JsonDocument json(const char* text)
{
    auto document = parseJson(text);
    EXPECT_TRUE(document) << text;
    return document ? std::move(*document) : JsonDocument();
}

TEST(PayReplyValuesTest, CodesAreIntegersWhateverTheyCameAs)
{
    // A string gives its leading number, so " 7x" skips the blank, stops at x and reads 7, while
    // "abc" and "" read 0. Fractions are cut, so 1.9 becomes 1. Values beyond 32 bits stop at the
    // nearest limit instead of wrapping. A missing key, or a root that is no object, reads 0 like
    // null does.
    const std::pair<const char*, int32_t> cases[] = {
        { R"({"z":1})", 1 },
        { R"({"z":"1"})", 1 },
        { R"({"z":"11"})", 11 },
        { R"({"z":" 7x"})", 7 },
        { R"({"z":"-3"})", -3 },
        { R"({"z":1.9})", 1 },
        { R"({"z":true})", 1 },
        { R"({"z":"abc"})", 0 },
        { R"({"z":""})", 0 },
        { R"({"z":null})", 0 },
        { R"({"z":[1]})", 0 },
        { R"({})", 0 },
        { R"([1])", 0 },
        { R"({"z":"99999999999999999999999"})", 2147483647 },
        { R"({"z":-99999999999999999999})", -2147483647 - 1 },
        { R"({"z":1e300})", 2147483647 },
    };
    for (const auto& [text, code] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(replyInteger(json(text), "z"), code);
    }
}

TEST(PayReplyValuesTest, ValuesAreCopiedAsText)
{
    // No value is kept apart from an empty text: null, an object and a missing key all give
    // nullopt. A boolean reads as a digit, so false is "0" and not "false".
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { R"({"b":"订单"})", "订单" },
        { R"({"b":77})", "77" },
        { R"({"b":4.8})", "4.8" },
        { R"({"b":false})", "0" },
        { R"({"b":null})", std::nullopt },
        { R"({"b":{}})", std::nullopt },
        { R"({})", std::nullopt },
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(replyText(json(text), "b"), value);
    }
}

TEST(PayReplyValuesTest, CouponsTakeEveryFieldAsText)
{
    // cid, pay_money and av come as numbers, coupon_money and gid as strings, so both kinds pass
    // through one coupon.
    const PLCouponsModel coupon(json(R"({"gamename":"仙侠","cid":305,"coupon_name":"满减券","pay_money":30,)"
                                     R"("coupon_money":"5","av_time":"2026-12-31","av":1,"gid":"12"})"));
    EXPECT_EQ(coupon.gamename, "仙侠");
    EXPECT_EQ(coupon.cid, "305");
    EXPECT_EQ(coupon.coupon_name, "满减券");
    EXPECT_EQ(coupon.pay_money, "30");
    EXPECT_EQ(coupon.coupon_money, "5");
    EXPECT_EQ(coupon.av_time, "2026-12-31");
    EXPECT_TRUE(coupon.isUsable());
    EXPECT_TRUE(coupon.isForOneGame());

    // Only the exact text "1" makes a coupon usable. "1 " fails on its trailing blank, although
    // replyInteger accepts trailing characters.
    const std::pair<const char*, bool> usable[] = { { R"({"av":"1"})", true }, { R"({"av":"0"})", false },
        { R"({"av":""})", false }, { R"({})", false }, { R"({"av":"1 "})", false } };
    for (const auto& [text, expected] : usable)
        EXPECT_EQ(PLCouponsModel(json(text)).isUsable(), expected) << text;
    // Zero as number or text, an empty text and a missing gid all mean the coupon is not tied to
    // one game.
    const std::pair<const char*, bool> oneGame[] = { { R"({"gid":"0"})", false }, { R"({"gid":0})", false },
        { R"({"gid":""})", false }, { R"({})", false }, { R"({"gid":12})", true }, { R"({"gid":"12"})", true } };
    for (const auto& [text, expected] : oneGame)
        EXPECT_EQ(PLCouponsModel(json(text)).isForOneGame(), expected) << text;
}

} // namespace
} // namespace vorel
