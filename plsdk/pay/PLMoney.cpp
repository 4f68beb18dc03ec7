/*
 * Does the decimal arithmetic of amounts and discounts in integers. parseDecimal turns text into
 * whole units of the smallest place and fixedText turns such units back into text; PLMoney uses
 * them with two places and PLDiscount with six. Malformed or oversized text ends as nullopt in the
 * parser, and the products are formed in 128 bits, so rounding happens in just the places that
 * state it.
 */
#include "plsdk/pay/PLMoney.h"

namespace vorel {

namespace {

constexpr int64_t powerOfTen(int places)
{
    int64_t value = 1;
    for (int i = 0; i < places; ++i)
        value *= 10;
    return value;
}

// Digits, then optionally a point and 1 to `maxPlaces` digits, as a whole
// number of 10^-maxPlaces units; nullopt when malformed or beyond 64 bits.
std::optional<int64_t> parseDecimal(std::string_view text, int maxPlaces)
{
    // Splits at the first point. A second point stays in the fraction, where append refuses it as
    // it does a sign or a blank.
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    if (fraction.size() > size_t(maxPlaces))
        return std::nullopt;
    int64_t value = 0;
    auto append = [&value](char c) {
        if (c < '0' || c > '9')
            return false;
        return !__builtin_mul_overflow(value, 10, &value) && !__builtin_add_overflow(value, c - '0', &value);
    };
    for (char c : whole) {
        if (!append(c))
            return std::nullopt;
    }
    for (char c : fraction) {
        if (!append(c))
            return std::nullopt;
    }
    // Pads the places not written, so the unit is the same for every text: with two places "6.5"
    // is read as 65 and becomes 650.
    for (size_t i = fraction.size(); i < size_t(maxPlaces); ++i) {
        if (__builtin_mul_overflow(value, 10, &value))
            return std::nullopt;
    }
    return value;
}

// `units` of 10^-scale written with `places` (at most `scale`) places,
// rounded half away from zero.
std::string fixedText(int64_t units, int scale, int places)
{
    const bool negative = units < 0;
    // Magnitudes in 128 bits: the lowest 64-bit value has no positive twin.
    __int128 magnitude = negative ? -__int128(units) : __int128(units);
    // Needs places no greater than scale; the public callers clamp it first.
    const int64_t drop = powerOfTen(scale - places);
    // Adding half the divisor rounds the magnitude half up: 849 at one place is (849 + 5) / 10 =
    // 85, written "8.5".
    magnitude = (magnitude + drop / 2) / drop;
    const int64_t unit = powerOfTen(places);
    std::string text = std::to_string(int64_t(magnitude / unit));
    if (places > 0) {
        std::string fraction = std::to_string(int64_t(magnitude % unit));
        // Restores the zeros that to_string drops: 805 gives 8 and "5", padded to "8.05".
        text += '.' + std::string(size_t(places) - fraction.size(), '0') + fraction;
    }
    // A negative amount that rounds to nothing loses its sign: -4 hundredths at one place is
    // "0.0".
    return negative && magnitude != 0 ? '-' + text : text;
}

} // namespace

std::optional<PLMoney> PLMoney::fromText(std::string_view text, int maxPlaces)
{
    if (maxPlaces < 0 || maxPlaces > 2)
        return std::nullopt;
    auto units = parseDecimal(text, maxPlaces);
    if (!units)
        return std::nullopt;
    // Brings shorter scales to hundredths: "6.5" with one place is 65 units, times 10 is 650.
    int64_t hundredths = 0;
    if (__builtin_mul_overflow(*units, powerOfTen(2 - maxPlaces), &hundredths))
        return std::nullopt;
    return PLMoney(hundredths);
}

std::string PLMoney::text() const
{
    std::string text = fixedText(m_hundredths, 2, 2);
    // The two places are always there, so the point stops this loop before it reaches the whole
    // part: "100.00" becomes "100." and then "100".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string PLMoney::textWithPlaces(int places) const
{
    return fixedText(m_hundredths, 2, places < 0 ? 0 : places > 2 ? 2 : places);
}

int64_t PLMoney::coins() const
{
    if (m_hundredths <= 0)
        return 0;
    // 849 hundredths are 84 tenths and a rest, so 85 coins; 480 leave no rest and give 48.
    return m_hundredths / 10 + (m_hundredths % 10 != 0 ? 1 : 0);
}

PLMoney PLMoney::discounted(const PLDiscount& discount) const
{
    const __int128 product = __int128(m_hundredths) * discount.millionths();
    // Rounded toward minus infinity, so a negative amount never gains.
    __int128 quotient = product / PLDiscount::one;
    // Division truncates toward zero, so a negative product with a rest goes one lower: -849 at
    // 0.8 is -679.2 and becomes -680, while 849 becomes 679. With a factor of at most 1 the
    // quotient fits 64 bits again.
    if (product % PLDiscount::one != 0 && product < 0)
        --quotient;
    return PLMoney(int64_t(quotient));
}

PLMoney PLMoney::minusAtLeastZero(PLMoney other) const
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(m_hundredths, other.m_hundredths, &difference) || difference < 0)
        return PLMoney(0);
    return PLMoney(difference);
}

std::optional<PLDiscount> PLDiscount::fromText(std::string_view text)
{
    // Six places make the units millionths: "0.8" is 800000.
    auto units = parseDecimal(text, 6);
    if (!units || *units > one)
        return std::nullopt;
    return PLDiscount(*units);
}

PLDiscount PLDiscount::fromReplyText(std::optional<std::string_view> text)
{
    std::optional<PLDiscount> discount = text ? fromText(*text) : std::nullopt;
    // "0" parses well, yet is taken as no discount here, so a reply cannot make the price nothing.
    if (!discount || discount->m_millionths <= 0 || discount->m_millionths > one)
        return PLDiscount();
    return *discount;
}

std::string PLDiscount::textWithPlaces(int places) const
{
    return fixedText(m_millionths, 6, places < 0 ? 0 : places > 6 ? 6 : places);
}

} // namespace vorel
