#include "rt2/render2d/displaylist/WordBreaks.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace vorel {
namespace {

std::vector<int32_t> breaksOf(std::string_view text)
{
    std::deque<int32_t> breaks { 99 };
    findWordBreaks(text, breaks);
    return { breaks.begin(), breaks.end() };
}

TEST(WordBreaks, PositionsAroundWordsAndSpaces)
{
    struct {
        std::string text;
        std::vector<int32_t> breaks;
    } cases[] = {
        { "", { 0 } },
        { "ab cd", { 0, 2, 3, 5 } },
        { "ab  cd", { 0, 2, 3, 4, 6 } },
        { "hello, world.", { 0, 6, 7, 13 } }, // no break before "," or "."
        { "a\tb\nc", { 0, 1, 2, 3, 4, 5 } },
        { "(x)", { 0, 1, 3 } }, // a line may start before "(" and "x" but not before ")"
        { "你好。世界", { 0, 15 } }, // no ASCII word: only the ends
        { "ok。", { 0, 5 } }, // no break before any byte of "。"
        { "x_1 y", { 0, 3, 4, 5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.breaks, breaksOf(c.text));
    }
}

// The expression the matcher stands for, run by std::regex at each position
// with the character before it in view: the matcher must find the same
// positions on any text (std::regex is fine here: the texts are short).
TEST(WordBreaks, SameAsTheExpression)
{
    const std::regex expression("(?=\\b|\\s)(?![。，！、》…）)}”】\\.\\,\\!\\?\\]\\:])", std::regex::ECMAScript);
    const std::vector<std::string> pieces = { "a", "Z", "9", "_", " ", "\t", "\n", ".", ",", "!", "?", "]", ":", ")",
        "}", "(", "-", "。", "，", "！", "、", "》", "…", "）", "”", "】", "中", "é" };
    std::mt19937 random(37);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int count = int(random() % 12);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        std::vector<int32_t> expected { 0 };
        for (size_t p = 1; p <= text.size(); ++p) {
            if (std::regex_search(text.cbegin() + p, text.cend(), expression,
                    std::regex_constants::match_prev_avail | std::regex_constants::match_continuous))
                expected.push_back(int32_t(p));
        }
        if (expected.back() < int32_t(text.size()))
            expected.push_back(int32_t(text.size()));
        SCOPED_TRACE(text);
        ASSERT_EQ(expected, breaksOf(text));
    }
}

// std::regex recursed once per byte here and overflowed the stack.
TEST(WordBreaks, MegabyteTextWithoutRecursion)
{
    std::string text;
    while (text.size() < (1 << 20))
        text += "word ";
    std::deque<int32_t> breaks;
    findWordBreaks(text, breaks);
    // Each "word " gives the break before its space and the one after it.
    ASSERT_EQ(text.size() / 5 * 2 + 1, breaks.size());
    EXPECT_EQ(4, breaks[1]);
    EXPECT_EQ(5, breaks[2]);
    EXPECT_EQ(int32_t(text.size()), breaks.back());
}

} // namespace
} // namespace vorel
