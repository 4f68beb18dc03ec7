/*
 * Checks the conversions between UTF-8 and UTF-16, the character count and the cut at composed
 * characters, mostly by running tables of inputs through one function. A length n below zero means
 * the text ends at its first NUL, while any other n is the number of units or bytes to take, so
 * several tables hold both forms. The helpers utf8 and utf16 turn the returned blocks into strings
 * by their reported length and check the terminator. Malformed input has a fixed result here:
 * dropped, masked to seven bits or replaced by U+FFFD.
 */
#include "rt2/base/Unicode.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorel;

namespace {

std::string utf8(const std::u16string& units, ptrdiff_t n)
{
    // The size comes from the out parameter and not from a search for NUL, so a result with a zero
    // byte inside, as for u"a\0b" with n 3, is compared whole.
    size_t length = 0;
    auto block = utf16ToUtf8(units.c_str(), n, &length);
    EXPECT_EQ('\0', block[length]);
    return std::string(block.get(), length);
}

std::u16string utf16(const std::string& text, ptrdiff_t n)
{
    size_t count = 0;
    auto block = utf8ToUtf16(text.c_str(), n, &count);
    // The reported count leaves out the terminator, which must still stand right after the last
    // unit.
    EXPECT_EQ(0, block[count]);
    return std::u16string(block.get(), count);
}

} // namespace

TEST(Unicode, EncodeAndDecodeOneCharacter)
{
    struct {
        uint32_t codePoint;
        std::string bytes;
    } cases[] = {
        { 0x41, "A" },
        { 0xE9, "\xC3\xA9" },
        { 0x7FF, "\xDF\xBF" },
        { 0x20AC, "\xE2\x82\xAC" },
        { 0x1F600, "\xF0\x9F\x98\x80" },
        { 0x1FFFFF, "\xF7\xBF\xBF\xBF" },
        { 0x200000, "\xF8\x88\x80\x80\x80" },
        { 0x4000000, "\xFC\x84\x80\x80\x80\x80" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePoint);
        // The longest case takes 6 bytes, so 8 leaves room.
        char out[8] {};
        // With a null output the encoder writes nothing and just returns the size it would need.
        EXPECT_EQ(int(c.bytes.size()), utf8EncodeChar(c.codePoint, nullptr));
        // An assertion, because the next line reads as many bytes from out as the case has.
        ASSERT_EQ(int(c.bytes.size()), utf8EncodeChar(c.codePoint, out));
        EXPECT_EQ(c.bytes, std::string(out, c.bytes.size()));
        EXPECT_EQ(c.codePoint, utf8DecodeChar(c.bytes.c_str()));
    }
    EXPECT_EQ(0x00u, utf8DecodeChar("\x80")) << "no lead byte: masked with 0x7F";
    // 0xFF & 0x7F is 0x7F; it is not taken as the lead of a longer sequence.
    EXPECT_EQ(0x7Fu, utf8DecodeChar("\xFF"));
    // 0xC3 is 110 00011 in binary, so its payload is 3, returned unshifted because no continuation
    // byte follows.
    EXPECT_EQ(0x03u, utf8DecodeChar("\xC3")) << "stops at the NUL";
}

TEST(Unicode, Utf8Length)
{
    // Characters are counted, not bytes: "h\xC3\xA9llo" has 6 bytes but length 5. With n 2 just
    // the h counts, as the two-byte sequence starting at 1 ends at 3. Stray continuation bytes
    // count one each, so "\x80\x80" gives 2.
    struct {
        std::string text;
        ptrdiff_t n;
        size_t length;
    } cases[] = {
        { "h\xC3\xA9llo", -1, 5 },
        { "h\xC3\xA9llo", 6, 5 },
        { "h\xC3\xA9llo", 2, 1 }, // the sequence at 1 would end after 2 bytes
        { "h\xC3\xA9llo", 3, 2 },
        { "a\xE2\x82", -1, 1 }, // a NUL inside the last sequence ends the count
        { "\xF0\x9F\x98\x80", -1, 1 },
        { "\x80\x80", -1, 2 },
        { "", -1, 0 },
        { std::string("a\0b", 3), 3, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " n=" << c.n);
        EXPECT_EQ(c.length, utf8Length(c.text.c_str(), c.n));
    }
}

TEST(Unicode, Utf16ToUtf8)
{
    // Some literals are split because \x takes in every hex digit after it, so an A straight after
    // \xD83D would become part of the escape. The first case joins a pair: 0x10000 + (0x3D << 10)
    // + 0x200 is 0x1F600.
    struct {
        std::u16string units;
        ptrdiff_t n;
        std::string bytes;
    } cases[] = {
        { u"\xD83D\xDE00", -1, "\xF0\x9F\x98\x80" },
        { u"\xD83D"
          u"A",
            -1, "A" }, // held high surrogate dropped
        { u"A\xD83D", -1, "A" }, // at the end too
        { u"\xDC00"
          u"A",
            -1,
            "\xEF\xBF\xBD"
            "A" }, // lone low surrogate: U+FFFD
        { u"h\xE9\x20AC", -1, "h\xC3\xA9\xE2\x82\xAC" },
        { u"ab", 1, "a" },
        { std::u16string(u"a\0b", 3), 3, std::string("a\0b", 3) },
        { std::u16string(u"a\0b", 3), -1, "a" },
        { u"", -1, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(c.bytes, utf8(c.units, c.n));
        // The variant returning a string must agree with the block variant on the same input,
        // embedded zeros included.
        EXPECT_EQ(c.bytes, utf16ToUtf8String(c.units.c_str(), c.n));
    }
}

TEST(Unicode, Utf8ToUtf16)
{
    // Code points UTF-16 cannot hold vanish without a replacement: ED A0 80 decodes to 0xD800, a
    // surrogate, and leaves just the a. A byte that starts no sequence keeps its low seven bits,
    // so 0x81 becomes unit 1.
    struct {
        std::string text;
        ptrdiff_t n;
        std::u16string units;
    } cases[] = {
        { "h\xC3\xA9\xE2\x82\xAC", -1, u"h\xE9\x20AC" },
        { "\xF0\x9F\x98\x80", -1, u"\xD83D\xDE00" },
        { "\xED\xA0\x80"
          "a",
            -1, u"a" }, // surrogate code point dropped
        { "\xF4\x90\x80\x80"
          "a",
            -1, u"a" }, // 0x110000 dropped
        { "\xF8\x88\x80\x80\x80"
          "a",
            -1, u"a" }, // 0x200000 dropped
        { "a\xE2\x82", -1, u"a" }, // a NUL inside ends the text
        { "a\xE2\x82\xAC", 3, u"a" }, // would cross the end: not read
        { "\xFF"
          "a",
            -1,
            u"\x7F"
            u"a" }, // no lead byte: masked
        { "a\x81"
          "b",
            -1,
            u"a\x01"
            u"b" },
        { "", -1, u"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(c.units, utf16(c.text, c.n));
    }
}

// A stray 0x80, or an overlong encoding of 0, used to become a zero unit and cut
// every string made from the result short.
TEST(Unicode, StrayBytesNeverBecomeNul)
{
    // All three forms decode to 0: 0x80 & 0x7F is 0, and C0 80 and E0 80 80 carry no payload bits.
    // The whole sequence gives a single U+FFFD, not one per byte.
    struct {
        std::string text;
        std::u16string units;
    } cases[] = {
        { "a\x80"
          "b",
            u"a\xFFFD"
            u"b" },
        { "a\xC0\x80"
          "b",
            u"a\xFFFD"
            u"b" },
        { "a\xE0\x80\x80"
          "b",
            u"a\xFFFD"
            u"b" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // Both ways of ending the text are tried, by NUL and by count, since neither may let a
        // zero unit through.
        for (ptrdiff_t n : { ptrdiff_t(-1), ptrdiff_t(c.text.size()) }) {
            const std::u16string units = utf16(c.text, n);
            EXPECT_EQ(c.units, units) << "n=" << n;
            EXPECT_EQ(std::u16string::npos, units.find(u'\0'));
        }
    }
}

TEST(Unicode, TruncateToComposedCharacters)
{
    const std::string grin = "\xF0\x9F\x98\x80"; // 2 units
    const std::string eAcute = "e\xCC\x81"; // e + combining acute: 2 units
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"; // man ZWJ woman: 5 units
    const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"; // two regional indicators: 4 units
    // The limit counts UTF-16 units although text and result are UTF-8. For "ab" + grin + "c" with
    // limit 3, a and b use 2 units and the emoji would end at 4, so "ab" remains. A flag with
    // limit 2 gives "" because its two indicators stay together.
    struct {
        std::string text;
        size_t maxUnits;
        std::string result;
    } cases[] = {
        { "ab" + grin + "c", 3, "ab" },
        { "ab" + grin + "c", 2, "ab" },
        { "ab" + grin + "c", 4, "ab" + grin },
        { "ab" + grin + "c", 5, "ab" + grin + "c" },
        { "ab" + grin + "c", 99, "ab" + grin + "c" },
        { eAcute + "x", 1, "" },
        { eAcute + "x", 2, eAcute },
        { "a" + family, 4, "a" },
        { "a" + family, 6, "a" + family },
        { flag + "z", 2, "" },
        { flag + "z", 4, flag },
        { "abc", 0, "" },
        { "", 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " max " << c.maxUnits);
        EXPECT_EQ(c.result, truncateToComposedCharacters(c.text, c.maxUnits));
    }
}
