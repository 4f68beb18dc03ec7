// A small converter of "\uXXXX" escapes: the stored emoji are pairs of them.
#include "plsdk/ucenter/NSStringEmoji.h"

#include "rt2/base/Wtf8.h"

#include <cstdio>
#include <optional>

namespace vorel {

namespace {

// Builds one unit from exactly four digits, each shifting the earlier ones up by four bits; a
// shorter piece cut off by the end of the text is refused.
std::optional<char16_t> hexUnit(std::string_view digits)
{
    if (digits.size() != 4)
        return std::nullopt;
    char16_t unit = 0;
    for (char c : digits) {
        unit <<= 4;
        if (c >= '0' && c <= '9')
            unit |= char16_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            unit |= char16_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            unit |= char16_t(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return unit;
}

} // namespace

std::string NSStringEmoji::emojiImage(std::string_view text)
{
    std::u16string units;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return {};
        // Tested before the unit escape, so a doubled backslash followed by u0041 gives a
        // backslash and the plain text u0041, not the letter A.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            units += u'\\';
            ++i;
            continue;
        }
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
            // If the digits are missing or wrong, the backslash falls through and stands for
            // itself.
            if (const auto unit = hexUnit(text.substr(i + 2, 4))) {
                units += *unit;
                // With the loop's own step this passes all six characters of the escape.
                i += 5;
                continue;
            }
        }
        units += char16_t(c);
    }
    // Converted only once all units are collected, so the two halves of a surrogate pair join into
    // one character.
    return wtf8FromUtf16(units.data(), units.size());
}

std::string NSStringEmoji::emojiText(std::string_view text)
{
    std::string escaped;
    for (char16_t unit : utf16FromWtf8(text)) {
        if (unit == u'\\') {
            escaped += "\\\\";
        } else if (unit < 0x80) {
            escaped += char(unit);
        } else {
            // Six characters and the ending null fit, as a 16-bit unit never needs more than four
            // hex digits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(unit));
            escaped += escape;
        }
    }
    return escaped;
}

} // namespace vorel
