// Coupons made from the platform's loosely typed reply: every field as text,
// whether it can be used, and whether it is tied to one game.
#include "plsdk/pay/PLCouponsModel.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

JsonDocument json(const char* text)
{
    auto document = parseJson(text);
    EXPECT_TRUE(document) << text;
    return document ? std::move(*document) : JsonDocument();
}

TEST(PLCouponsModelTest, EveryFieldIsTextWhateverTypeItCameAs)
{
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

    // Usable: offered for this order, with a value an order can be worked out from.
    const std::pair<const char*, bool> usable[] = { { R"({"av":"1","coupon_money":"5"})", true },
        { R"({"av":"1","coupon_money":2.5})", true }, { R"({"av":"0","coupon_money":"5"})", false },
        { R"({"av":"","coupon_money":"5"})", false }, { R"({"coupon_money":"5"})", false },
        { R"({"av":"1 ","coupon_money":"5"})", false }, { R"({"av":"1"})", false },
        { R"({"av":"1","coupon_money":"NaN"})", false }, { R"({"av":"1","coupon_money":"-5"})", false },
        { R"({"av":"1","coupon_money":"1.005"})", false }, { R"({"av":"1","coupon_money":""})", false } };
    for (const auto& [text, expected] : usable)
        EXPECT_EQ(PLCouponsModel(json(text)).isUsable(), expected) << text;
    const std::pair<const char*, bool> oneGame[] = { { R"({"gid":"0"})", false }, { R"({"gid":0})", false },
        { R"({"gid":""})", false }, { R"({})", false }, { R"({"gid":12})", true }, { R"({"gid":"12"})", true },
        { R"({"gid":" 7"})", true }, { R"({"gid":"abc"})", false } };
    for (const auto& [text, expected] : oneGame)
        EXPECT_EQ(PLCouponsModel(json(text)).isForOneGame(), expected) << text;
}

} // namespace
} // namespace vorel
