// A scan over code points in place of a regular expression: the pattern's
// alternatives are fixed ranges, so each position is decided by at most two
// code points.
#include "plsdk/ucenter/PLEmojiPattern.h"

#include <algorithm>

namespace vorel {

namespace {

bool isHigh(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLow(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point at `at` and its length in units (a lone surrogate is one unit).
char32_t codePointAt(const std::u16string& text, size_t at, size_t& length)
{
    if (isHigh(text[at]) && at + 1 < text.size() && isLow(text[at + 1])) {
        length = 2;
        return 0x10000 + ((char32_t(text[at]) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
    }
    length = 1;
    return text[at];
}

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}
bool isSkinTone(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}
bool isBase(char32_t c)
{
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F300 && c <= 0x1F77F) || (c >= 0x1F900 && c <= 0x1F9FF);
}

// The length of the pattern's match starting at `at`; 0 when none starts there.
size_t matchLengthAt(const std::u16string& text, size_t at)
{
    size_t first = 0;
    const char32_t c = codePointAt(text, at, first);
    size_t second = 0;
    const char32_t next = at + first < text.size() ? codePointAt(text, at + first, second) : 0;
    if (isRegionalIndicator(c) && isRegionalIndicator(next))
        return first + second;
    if (!isBase(c))
        return 0;
    if (isSkinTone(next) || next == 0xFE0F)
        return first + second;
    return first;
}

} // namespace

std::optional<NSRange> PLEmojiPattern::matchEndingAt(const std::u16string& text, size_t end)
{
    // Matches that start at or after `end` cannot end there.
    for (size_t at = 0; at < end && at < text.size();) {
        if (const size_t length = matchLengthAt(text, at)) {
            if (at + length == end)
                return NSRange { at, length };
            at += length;
        } else {
            size_t step = 0;
            codePointAt(text, at, step);
            at += step;
        }
    }
    return std::nullopt;
}

std::optional<NSRange> PLEmojiPattern::deleteRange(const std::u16string& text, NSRange selection)
{
    selection.location = std::min(selection.location, text.size());
    selection.length = std::min(selection.length, text.size() - selection.location);
    if (selection.length)
        return selection;
    const size_t caret = selection.location;
    if (caret == 0)
        return std::nullopt;
    if (const auto emoji = matchEndingAt(text, caret))
        return emoji;
    if (caret >= 2 && isLow(text[caret - 1]) && isHigh(text[caret - 2]))
        return NSRange { caret - 2, 2 };
    return NSRange { caret - 1, 1 };
}

} // namespace vorel
