/*
 * Converts text in named charsets to UTF-8 and checks the result byte for byte. Success gives a
 * NUL-terminated block that the caller frees; an unknown charset, an invalid or cut-off sequence
 * or a null argument for the text or charset gives null.
 */
#include "rt2/base/Charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using namespace vorel;

namespace {

std::optional<std::string> convert(const std::string& bytes, const char* charset)
{
    // Starts at a value no short case produces, so a call that returned a block without setting
    // the length would be noticed.
    size_t length = 12345;
    // The block is released with free(), also when an expectation below fails.
    std::unique_ptr<char, decltype(&std::free)> block(
        convertCharsetToUtf8(bytes.data(), bytes.size(), &length, charset), &std::free);
    if (!block)
        return std::nullopt;
    EXPECT_EQ('\0', block.get()[length]);
    return std::string(block.get(), length);
}

} // namespace

TEST(Charset, ConvertsNamedCharsetsToUtf8)
{
    // The literals are split before "5" because a hex escape takes every hex digit that follows,
    // so \xA3 and 5 would be read as one escape.
    struct {
        std::string bytes;
        const char* charset;
        std::string utf8;
    } cases[] = {
        { "\xD6\xD0\xCE\xC4 ok", "GBK", "\xE4\xB8\xAD\xE6\x96\x87 ok" }, // 中文
        { "\xD6\xD0\xCE\xC4", "gb2312", "\xE4\xB8\xAD\xE6\x96\x87" },
        { "caf\xE9 \xA3"
          "5",
            "ISO-8859-1",
            "caf\xC3\xA9 \xC2\xA3"
            "5" },
        { "caf\xE9", "latin1", "caf\xC3\xA9" },
        { "\xE4\xB8\xAD", "UTF-8", "\xE4\xB8\xAD" },
        { "", "GBK", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charset << " " << testing::PrintToString(c.bytes));
        EXPECT_EQ(c.utf8, convert(c.bytes, c.charset));
    }
}

TEST(Charset, LongTextGrowsItsOutput)
{
    std::string gbk;
    std::string utf8;
    // Two bytes become three each time, so 40000 bytes of input need 60000 of output and a buffer
    // sized to the input is too small.
    for (int i = 0; i < 20000; ++i) {
        gbk += "\xD6\xD0";
        utf8 += "\xE4\xB8\xAD";
    }
    EXPECT_EQ(utf8, convert(gbk, "GBK"));
}

TEST(Charset, RefusesWhatDoesNotConvert)
{
    EXPECT_EQ(std::nullopt, convert("abc", "X-NO-SUCH-CHARSET"));
    EXPECT_EQ(std::nullopt, convert("ab\xD6", "GBK")) << "incomplete sequence at the end";
    EXPECT_EQ(std::nullopt, convert("\xFF\xFF", "GBK")) << "invalid sequence";
    EXPECT_EQ(std::nullopt, convert("\xC3", "UTF-8"));
    EXPECT_EQ(nullptr, convertCharsetToUtf8(nullptr, 3, nullptr, "GBK"));
    EXPECT_EQ(nullptr, convertCharsetToUtf8("abc", 3, nullptr, nullptr));
    char* block = convertCharsetToUtf8("abc", 3, nullptr, "GBK");
    ASSERT_NE(nullptr, block) << "the length pointer may be null";
    EXPECT_STREQ("abc", block);
    std::free(block);
}
