// Exact money: what counts as an amount, its texts, platform coins, discounts.
#include "plsdk/pay/PLMoney.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// An amount is read whole or refused with nullopt. It is not cut, rounded or read up to the first
// bad character.
TEST(PLMoneyTest, ReadsOnlyWellFormedAmounts)
{
    struct Case {
        const char* text;
        int maxPlaces;
        std::optional<int64_t> hundredths;
    };
    // The limit on places is a refusal and not a rounding: "25.55" with one place gives nothing,
    // while "25.5" gives 2550. The last rows stand at the edge of the range. INT64_MAX hundredths
    // is 92233720368547758.07, and one hundredth more must be refused and not wrap round.
    const Case cases[] = {
        { "6", 2, 600 },
        { "6.00", 2, 600 },
        { "0.1", 2, 10 },
        { "8.49", 2, 849 },
        { "104857.91", 2, 10485791 },
        { "007.5", 2, 750 },
        { "0", 2, 0 },
        { "25.55", 1, std::nullopt },
        { "25.5", 1, 2550 },
        { "25", 1, 2500 },
        { "1.2.3", 2, std::nullopt },
        { "1.234", 2, std::nullopt },
        { "", 2, std::nullopt },
        { ".", 2, std::nullopt },
        { ".5", 2, std::nullopt },
        { "5.", 2, std::nullopt },
        { "-1", 2, std::nullopt },
        { "+1", 2, std::nullopt },
        { " 1", 2, std::nullopt },
        { "1e3", 2, std::nullopt },
        { "１", 2, std::nullopt },
        { "92233720368547758.07", 2, INT64_MAX },
        { "92233720368547758.08", 2, std::nullopt },
        { "99999999999999999999", 2, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto money = PLMoney::fromText(c.text, c.maxPlaces);
        // Both sides must agree on having a value before the comparison below dereferences the
        // expected one.
        ASSERT_EQ(money.has_value(), c.hundredths.has_value());
        if (money) {
            EXPECT_EQ(money->hundredths(), *c.hundredths);
        }
    }
}

TEST(PLMoneyTest, WritesShortestAndFixedTexts)
{
    struct Case {
        int64_t hundredths;
        const char* shortest;
        const char* two;
        const char* one;
    };
    // The shortest text drops trailing zeros, so 480 gives "4.8" and 600 gives "6". With one place
    // a half goes up: 5 hundredths become "0.1" and 4 become "0.0". The INT64_MAX row rounds up to
    // ".1" as well, where adding 5 to the hundredths before dividing would overflow.
    const Case cases[] = {
        { 600, "6", "6.00", "6.0" },
        { 480, "4.8", "4.80", "4.8" },
        { 849, "8.49", "8.49", "8.5" },
        { 5, "0.05", "0.05", "0.1" },
        { 4, "0.04", "0.04", "0.0" },
        { 0, "0", "0.00", "0.0" },
        { -150, "-1.5", "-1.50", "-1.5" },
        { INT64_MAX, "92233720368547758.07", "92233720368547758.07", "92233720368547758.1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hundredths);
        const PLMoney money = PLMoney::fromHundredths(c.hundredths);
        EXPECT_EQ(money.text(), c.shortest);
        EXPECT_EQ(money.textWithPlaces(2), c.two);
        EXPECT_EQ(money.textWithPlaces(1), c.one);
    }
}

// A coin is worth ten hundredths, and a started coin counts in full. 849 hundredths are 84.9 coins
// and give 85, 10485791 are 1048579.1 and give 1048580, and 0 stays 0.
TEST(PLMoneyTest, CoinsAreTenAYuanRoundedUpFromTheHundredths)
{
    // Each of these goes wrong through binary floating point: ceil(4.8 * 10.0)
    // is 49, a float 104857.91 times 10 is 1048579.
    const std::pair<const char*, int64_t> cases[] = {
        { "0.1", 1 },
        { "4.8", 48 },
        { "8.49", 85 },
        { "6.00", 60 },
        { "104857.91", 1048580 },
        { "0.01", 1 },
        { "0", 0 },
    };
    for (const auto& [text, coins] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PLMoney::fromText(text)->coins(), coins);
    }
}

TEST(PLMoneyTest, DiscountsRoundDownToTheHundredth)
{
    struct Case {
        const char* amount;
        const char* discount;
        const char* result;
    };
    // 999 hundredths times 0.85 are 849.15 and give 8.49, and half of one hundredth gives 0. In
    // the last row the product of INT64_MAX and 999999 millionths does not fit in 64 bits, so the
    // calculation needs a wider step or a split one.
    const Case cases[] = {
        { "6.00", "0.8", "4.8" },
        { "9.99", "0.85", "8.49" },
        { "10", "0.9", "9" },
        { "0.01", "0.5", "0" },
        { "92233720368547758.07", "1", "92233720368547758.07" },
        { "92233720368547758.07", "0.999999", "92233628134827389.52" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " x " + c.discount);
        auto discount = PLDiscount::fromText(c.discount);
        ASSERT_TRUE(discount);
        EXPECT_EQ(PLMoney::fromText(c.amount)->discounted(*discount).text(), c.result);
    }
    // 10 less 15 stops at 0 and does not turn negative, while 30 less 4.5 leaves 2550 hundredths,
    // written "25.5".
    EXPECT_EQ(PLMoney::fromText("10")->minusAtLeastZero(*PLMoney::fromText("15")).text(), "0");
    EXPECT_EQ(PLMoney::fromText("30")->minusAtLeastZero(*PLMoney::fromText("4.5")).text(), "25.5");
}

TEST(PLMoneyTest, DiscountTextsAndReplyValues)
{
    const PLDiscount discount = *PLDiscount::fromText("0.8");
    EXPECT_EQ(discount.textWithPlaces(6), "0.800000");
    EXPECT_EQ(discount.textWithPlaces(2), "0.80");
    // A discount text rounds a half up, so 0.855 shows as "0.86", although the discounted amount
    // itself is rounded down.
    EXPECT_EQ(PLDiscount::fromText("0.855")->textWithPlaces(2), "0.86");
    EXPECT_EQ(discount.textWithPlaces(1), "0.8");
    EXPECT_FALSE(PLDiscount::fromText("1.5"));
    // A discount is held in millionths, so a seventh decimal place is refused here.
    EXPECT_FALSE(PLDiscount::fromText("0.1234567"));

    // A reply's discount that is missing, malformed, 0, negative or above 1 is none.
    const std::pair<std::optional<std::string>, int64_t> replies[] = {
        { std::nullopt, PLDiscount::one },
        { "", PLDiscount::one },
        { "0", PLDiscount::one },
        { "0.00", PLDiscount::one },
        { "-0.5", PLDiscount::one },
        { "1.01", PLDiscount::one },
        { "abc", PLDiscount::one },
        { "0.85", 850000 },
        { "1", PLDiscount::one },
        { "0.000001", 1 },
    };
    for (const auto& [text, millionths] : replies) {
        SCOPED_TRACE(text.value_or("<missing>"));
        // fromReplyText gives a discount for whatever the reply held, where fromText can give
        // none. Falling back to `one` means the full price, so a bad reply cannot make an order
        // free or dearer. The smallest discount kept is 0.000001, one millionth.
        EXPECT_EQ(PLDiscount::fromReplyText(text).millionths(), millionths);
    }
}

} // namespace
} // namespace vorel
