// Exact money of the pay screens. An amount is a whole number of hundredths
// of a yuan (fen) in 64 bits; a discount keeps six places. No binary floating
// point touches either: amounts arrive and leave as decimal text, a
// discounted amount is rounded down to the hundredth, and platform coins (10
// a yuan) are rounded up from the hundredths.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

class PLDiscount;

class PLMoney {
public:
    constexpr PLMoney() = default;
    static constexpr PLMoney fromHundredths(int64_t hundredths) { return PLMoney(hundredths); }

    // A decimal text of digits with at most `maxPlaces` (0 to 2) places after
    // one point ("6", "6.5", "0.10", ".5"); no sign, blanks or exponent.
    // nullopt for anything else, also for an amount beyond 64 bits.
    static std::optional<PLMoney> fromText(std::string_view text, int maxPlaces = 2);

    constexpr int64_t hundredths() const { return m_hundredths; }
    constexpr bool isPositive() const { return m_hundredths > 0; }

    // The shortest form: "6", "4.8", "8.49", "-1.5".
    std::string text() const;
    // With exactly `places` (0 to 2) places ("%.2f", "%.1f"), rounded half
    // away from zero when places are dropped: "6.00", "25.0".
    std::string textWithPlaces(int places) const;

    // Platform coins for this amount: 10 a yuan, rounded up (4.8 is 48,
    // 8.49 is 85); 0 for an amount that is not positive.
    int64_t coins() const;

    // This amount times `discount`, rounded down to the hundredth.
    PLMoney discounted(const PLDiscount& discount) const;
    // The difference, never below 0 (a coupon larger than the amount
    // leaves nothing to pay).
    PLMoney minusAtLeastZero(PLMoney other) const;

    constexpr auto operator<=>(const PLMoney&) const = default;

private:
    constexpr explicit PLMoney(int64_t hundredths)
        : m_hundredths(hundredths)
    {
    }

    int64_t m_hundredths { 0 };
};

// A price factor between 0 and 1, in millionths.
class PLDiscount {
public:
    static constexpr int64_t one = 1000000;

    // 1.0: no discount.
    constexpr PLDiscount() = default;
    // Clamped to 0 to 1.
    static constexpr PLDiscount fromMillionths(int64_t millionths)
    {
        return PLDiscount(millionths < 0 ? 0 : millionths > one ? one : millionths);
    }
    // A decimal text of digits with at most six places after one point, at
    // most 1; nullopt for anything else.
    static std::optional<PLDiscount> fromText(std::string_view text);
    // The discount a reply gives: a value that is missing, malformed, 0,
    // negative or above 1 counts as 1.0 (no discount).
    static PLDiscount fromReplyText(std::optional<std::string_view> text);

    constexpr int64_t millionths() const { return m_millionths; }
    constexpr bool isNone() const { return m_millionths == one; }
    // With exactly `places` (0 to 6) places, rounded half away from zero
    // ("%f" is 6 places: "0.800000"; "%.2f": "0.80").
    std::string textWithPlaces(int places) const;

    constexpr auto operator<=>(const PLDiscount&) const = default;

private:
    constexpr explicit PLDiscount(int64_t millionths)
        : m_millionths(millionths)
    {
    }

    int64_t m_millionths { one };
};

} // namespace vorel
