/*
 * Pins how StringBuffer grows and that its text survives growth, formatting and a failed format.
 * It starts with 512 inline bytes, and the terminating NUL has to fit in the capacity too. When
 * text does not fit, the new capacity is the larger of two values: the old capacity doubled, and
 * old capacity + added length + 32 rounded down to a multiple of 32. Past 1 MiB, adding 1 MiB
 * replaces the doubling.
 */
#include "rt2/base/StringBuffer.h"

#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using vorel::StringBuffer;

TEST(StringBuffer, StartsInlineAndEmpty)
{
    StringBuffer buffer;
    EXPECT_EQ(512u, buffer.capacity());
    EXPECT_EQ(0u, buffer.length());
    EXPECT_STREQ("", buffer.data());
}

TEST(StringBuffer, AppendGrowth)
{
    struct {
        size_t before, appended;
        uint64_t capacity;
    } cases[] = {
        { 0, 511, 512 }, // fits with its NUL
        { 0, 512, 1056 }, // (512 + 512 + 32) rounded down to 32
        { 450, 100, 1024 }, // doubling wins
        { 0, 600, 1120 }, // (512 + 600 + 32) rounded down to 32 wins
        { 0, 2000, 2528 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.appended);
        StringBuffer buffer;
        const std::string first(c.before, 'a'), second(c.appended, 'b');
        buffer.append(first.c_str());
        buffer.append(second.data(), int64_t(second.size()));
        EXPECT_EQ(c.capacity, buffer.capacity());
        // data() is compared as a C string, so a missing NUL would show up here.
        EXPECT_EQ(first + second, buffer.data());
        EXPECT_EQ(c.before + c.appended, buffer.length());
    }
}

TEST(StringBuffer, GrowthPastOneMiBAddsOneMiB)
{
    StringBuffer buffer;
    const std::string chunk(700000, 'x');
    // The capacities run 512 + 700000 + 32 = 700544, then doubled to 1401088, then 1401088 +
    // 1048576 = 2449664.
    buffer.append(chunk);
    const uint64_t first = buffer.capacity();
    ASSERT_LT(first, 1048576u);
    buffer.append(chunk);
    EXPECT_EQ(first * 2, buffer.capacity());
    const uint64_t second = buffer.capacity();
    ASSERT_GE(second, 1048576u);
    buffer.append(chunk);
    EXPECT_EQ(second + 1048576u, buffer.capacity());
    EXPECT_EQ(3 * chunk.size(), std::strlen(buffer.data()));
}

TEST(StringBuffer, PrintfFormatsAcrossGrowth)
{
    StringBuffer buffer;
    buffer.append(std::string(500, '-'));
    const std::string long_(1000, 'z');
    // The output is 1007 characters and only 12 bytes are left, so the buffer must grow and format
    // again behind the 500 dashes.
    buffer.printf("%d:%s:%s", 42, long_.c_str(), "end");
    EXPECT_EQ(std::string(500, '-') + "42:" + long_ + ":end", buffer.data());
    EXPECT_EQ(0u, buffer.capacity() % 32);
}

// Formatting twice with one va_list was undefined; each attempt now has its own copy.
TEST(StringBuffer, SecondFormatAttemptSeesTheSameArguments)
{
    StringBuffer buffer;
    const std::string big(600, 'q');
    buffer.printf("%s|%d|%s", big.c_str(), 7, "tail");
    EXPECT_EQ(big + "|7|tail", buffer.data());
}

TEST(StringBuffer, FormatRestartsButKeepsGrownStorage)
{
    StringBuffer buffer;
    buffer.append(std::string(3000, 'a'));
    const uint64_t grown = buffer.capacity();
    // format() overwrites from the start, where printf() appends, so the length falls from 3000 to
    // 3 while the capacity stays.
    buffer.format("%s=%d", "x", 1);
    EXPECT_EQ("x=1", std::string(buffer.data()));
    EXPECT_EQ(3u, buffer.length());
    EXPECT_EQ(grown, buffer.capacity());
}

TEST(StringBuffer, UnencodableTextLeavesBufferUnchanged)
{
    StringBuffer buffer;
    buffer.append("keep");
    const wchar_t bad[] = { wchar_t(0xD800), 0 }; // a lone surrogate has no multibyte form
    // The locale is process-wide, so it is set back below before other tests run.
    std::setlocale(LC_ALL, "C.UTF-8");
    // C formatting functions report an encoding error with a negative result instead of a length,
    // so nothing may be added to the text or its length.
    buffer.printf("%ls", bad);
    std::setlocale(LC_ALL, "C");
    EXPECT_STREQ("keep", buffer.data());
    EXPECT_EQ(4u, buffer.length());
}
