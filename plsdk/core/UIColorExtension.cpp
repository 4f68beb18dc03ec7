// Hex digits are checked one by one: a malformed text is the clear colour, as
// the screens expect, never a colour read from half a text.
#include "plsdk/core/UIColorExtension.h"

#include "rt2/base/MainThread.h"

#include <string>

namespace vorel {

namespace {

// Spelled out because std::isspace depends on the locale and must not be given a negative char,
// which a byte of UTF-8 text can be.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Knows capitals only, so the caller turns the text to upper case first; -1 marks anything that is
// not a digit.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

UIColor UIColorExtension::colorWithHexString(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    // A view into upper, which must stay alive and unchanged while the digits are read.
    std::string_view digits = upper;
    if (digits.size() < 6)
        return UIColor::clearColor();
    if (digits.starts_with("0X"))
        digits.remove_prefix(2);
    if (digits.starts_with("#"))
        digits.remove_prefix(1);
    // Counted again without the prefix: "#4988F" has six characters and passes the first check,
    // but only five digits.
    if (digits.size() != 6)
        return UIColor::clearColor();
    int channels[3] {};
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(digits[size_t(i) * 2]);
        const int low = hexDigit(digits[size_t(i) * 2 + 1]);
        if (high < 0 || low < 0)
            return UIColor::clearColor();
        // For "4988FD" the pairs give 4 * 16 + 9 = 73, then 136 and 253.
        channels[i] = high * 16 + low;
    }
    return UIColor::rgb(channels[0], channels[1], channels[2]);
}

UIColor UIColorExtension::fromHexValue(uint32_t value)
{
    VOREL_ASSERT_MAIN_THREAD();
    // 0x80FF0000 is red at 128 / 255, about half, but 0x00FF0000 is opaque red; a fully
    // transparent colour has to come from fromHexValueAlpha.
    const uint32_t alpha = value >> 24 & 0xFF;
    return fromHexValueAlpha(value, alpha ? float(alpha) / 255.0f : 1.0f);
}

UIColor UIColorExtension::fromHexValueAlpha(uint32_t value, float alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The top eight bits of the value are ignored; only the alpha argument counts.
    return UIColor::rgb(int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF), alpha);
}

UIColor UIColorExtension::fromShortHexValue(uint32_t value)
{
    VOREL_ASSERT_MAIN_THREAD();
    return fromShortHexValueAlpha(value, 1);
}

UIColor UIColorExtension::fromShortHexValueAlpha(uint32_t value, float alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Dividing by 15 makes F exactly 1: 0xF80 gives 1, about 0.53 and 0. Bits above the low twelve
    // are ignored.
    return { float(value >> 8 & 0xF) / 15.0f, float(value >> 4 & 0xF) / 15.0f, float(value & 0xF) / 15.0f, alpha };
}

} // namespace vorel
