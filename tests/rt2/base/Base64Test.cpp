/*
 * Checks Base64 encoding and decoding, both through string helpers and through functions that fill
 * a caller's buffer and return the length written or -1. The lenient decoder skips foreign
 * characters and does without padding, while the strict one returns nullopt for anything but exact
 * text. Expected texts are written out in tables, and a round trip covers all byte values.
 */
#include "rt2/base/Base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace vorel;

TEST(Base64, EncodeToString)
{
    // One byte left over after the groups of three gives two padding signs, two bytes give one.
    // The case with a zero byte needs an explicit length, or the string would end before it.
    struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        { "", "" },
        { "a", "YQ==" },
        { "ab", "YWI=" },
        { "abc", "YWJj" },
        { "foobar", "Zm9vYmFy" },
        { std::string("\xFF\xFE\x00", 3), "//4A" },
        { "\xFB\xEF", "++8=" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, base64EncodeToString(c.bytes.data(), c.bytes.size()));
    }
}

TEST(Base64, EncodeNeedsRoomForTheTextAndItsNul)
{
    // Six bytes make 8 characters and the NUL makes 9, so a capacity of 8 is already refused.
    struct {
        size_t capacity;
        ptrdiff_t result;
    } cases[] = { { 9, 8 }, { 8, -1 }, { 5, -1 }, { 0, -1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        // Larger than the largest capacity in the table, so the element just past the capacity can
        // be inspected.
        char out[16];
        std::fill(std::begin(out), std::end(out), '#');
        EXPECT_EQ(c.result, base64Encode("foobar", 6, out, c.capacity));
        if (c.result > 0) {
            EXPECT_STREQ("Zm9vYmFy", out);
        }
        EXPECT_EQ('#', out[c.capacity]) << "nothing written past the capacity";
    }
    // Empty input succeeds even with no room, and then not even the NUL is written; with room for
    // one byte it is.
    char none[1] = { '#' };
    EXPECT_EQ(0, base64Encode("", 0, none, 0));
    EXPECT_EQ('#', none[0]);
    EXPECT_EQ(0, base64Encode("", 0, none, 1));
    EXPECT_EQ('\0', none[0]);
}

TEST(Base64, DecodeSkipsEverythingOutsideTheAlphabet)
{
    // Two characters carry 12 bits, so "YQ" yields one byte and the spare four bits are dropped. A
    // lone "Y" has 6 bits, too few for a byte. The NUL inside the last text is skipped like any
    // other foreign character.
    struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        { "YWJj", "abc" },
        { "Y WJj", "abc" },
        { "YW\nJj", "abc" },
        { "YWJ\r\nj ", "abc" },
        { " \t*YWJj!", "abc" },
        { "YQ==", "a" },
        { "YQ", "a" },
        { "YWI=", "ab" },
        { "Y", "" },
        { "", "" },
        { "====", "" },
        { "Zm9vYmFy", "foobar" },
        { "//4A", std::string("\xFF\xFE\x00", 3) },
        { std::string("YW\0Jj", 5), "abc" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(c.bytes, base64DecodeToString(c.text.data(), c.text.size()));
    }
}

TEST(Base64, DecodeRefusesOutputThatDoesNotFit)
{
    unsigned char out[8];
    EXPECT_EQ(3, base64Decode("YWJj", 4, out, 3));
    EXPECT_EQ(-1, base64Decode("YWJj", 4, out, 2));
    // Six characters carry 36 bits, which is 4 bytes: one too many for a capacity of 3. Decoding
    // adds no NUL, so an exact fit is enough.
    EXPECT_EQ(-1, base64Decode("YWJjYQ", 6, out, 3));
    EXPECT_EQ(4, base64Decode("YWJjYQ", 6, out, 4));
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(char(i));
    // These lengths leave 2, 0 and 1 bytes after the groups of three. For 256 the text has 258 / 3
    // * 4 = 344 characters.
    for (size_t length : { size_t(254), size_t(255), size_t(256) }) {
        SCOPED_TRACE(length);
        const std::string text = base64EncodeToString(bytes.data(), length);
        EXPECT_EQ((length + 2) / 3 * 4, text.size());
        EXPECT_EQ(bytes.substr(0, length), base64DecodeToString(text.data(), text.size()));
    }
}

TEST(Base64, LineBrokenEncodingHas64CharacterLinesJoinedByCrLf)
{
    const std::string bytes(100, '\xA5'); // 136 characters: lines of 64, 64 and 8
    const std::string text = base64EncodeWithLineBreaks(bytes.data(), bytes.size());
    const std::string plain = base64EncodeToString(bytes.data(), bytes.size());
    EXPECT_EQ(text, plain.substr(0, 64) + "\r\n" + plain.substr(64, 64) + "\r\n" + plain.substr(128));
    // Exactly one full line: no line end after it.
    const std::string fortyEight(48, 'a');
    EXPECT_EQ(base64EncodeWithLineBreaks(fortyEight.data(), fortyEight.size()).size(), 64u);
    EXPECT_EQ(base64EncodeWithLineBreaks("", 0), "");
}

TEST(Base64, StrictDecodingTakesOnlyExactBase64)
{
    // The bits under the padding must be zero: Q stands for 16 (010000) and passes in "YQ==",
    // while R is 17 (010001) and sets a bit that belongs to no byte. The J in "YWJ=" is 9 (001001)
    // and fails in the same way.
    struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        { "", std::string() },
        { "YQ==", std::string("a") },
        { "YWI=", std::string("ab") },
        { "Zm9vYmFy", std::string("foobar") },
        { "//4A", std::string("\xFF\xFE\x00", 3) },
        { "Zm9v\r\nYmFy", std::nullopt }, // a line break
        { "Zm9v YmFy", std::nullopt }, // a space
        { "Zm9vYm*y", std::nullopt }, // a stray character
        { "YQ=", std::nullopt }, // not a multiple of four
        { "YQ", std::nullopt }, // padding missing
        { "Y===", std::nullopt }, // too much padding
        { "YQ=A", std::nullopt }, // padding inside
        { "YR==", std::nullopt }, // bits under the padding
        { "YWJ=", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64DecodeStrict(c.text), c.bytes);
    }
}
