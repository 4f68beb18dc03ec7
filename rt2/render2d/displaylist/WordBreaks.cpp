// The break positions of the expression
//     (?=\b|\s)(?![。，！、》…）)}”】\.\,\!\?\]\:])
// matched over a text's UTF-8 bytes, one byte per character, by a direct scan:
// a regular expression engine (libstdc++'s recurses once per character)
// overflows the stack on long texts. \b and \s are ASCII classes, so bytes of
// multi-byte characters are neither word characters nor spaces, and the
// excluded set holds every byte of the listed marks' encodings.
// Pinned by WordBreaks.MegabyteTextWithoutRecursion and WordBreaks.SameAsTheExpression.
#include "rt2/render2d/displaylist/WordBreaks.h"

#include <algorithm>
#include <array>
#include <climits>

namespace vorel {

namespace {

bool isWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpaceByte(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr std::array<bool, 256> noBreakBeforeTable()
{
    std::array<bool, 256> table {};
    constexpr std::string_view marks = "。，！、》…）)}”】.,!?]:";
    for (char c : marks)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr std::array<bool, 256> noBreakBefore = noBreakBeforeTable();

} // namespace

void findWordBreaks(std::string_view text, std::deque<int32_t>& breaks)
{
    breaks.clear();
    breaks.push_back(0);
    const size_t length = std::min<size_t>(text.size(), INT32_MAX);
    bool previousIsWord = false;
    for (size_t position = 0; position <= length; ++position) {
        const bool atEnd = position == length;
        const unsigned char c = atEnd ? 0 : static_cast<unsigned char>(text[position]);
        const bool isWord = !atEnd && isWordByte(c);
        const bool matches = (isWord != previousIsWord || (!atEnd && isSpaceByte(c))) && (atEnd || !noBreakBefore[c]);
        if (matches && position > 0)
            breaks.push_back(int32_t(position));
        previousIsWord = isWord;
    }
    if (breaks.back() < int32_t(length))
        breaks.push_back(int32_t(length));
}

} // namespace vorel
