// The emoji list and the delete key's rule: the 37 stored escapes decode to
// the keyboard's emoticons in order; the escape converter's round trip and
// what it refuses; and the delete table (emoji, flags, skin tones, U+FE0F,
// plain characters, surrogate pairs outside the pattern, lone surrogates,
// selections, the caret at the start).
#include "plsdk/ucenter/NSStringEmoji.h"
#include "plsdk/ucenter/PLEmojiPattern.h"
#include "plsdk/ucenter/PLStickerDataManager.h"
#include "rt2/base/Wtf8.h"

#include <gtest/gtest.h>
#include <optional>

namespace vorel::test {
namespace {

std::u16string units(std::u32string_view codePoints)
{
    std::u16string text;
    for (char32_t c : codePoints) {
        if (c < 0x10000) {
            text += char16_t(c);
        } else {
            text += char16_t(0xD800 + ((c - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return text;
}

TEST(PLStickerDataManagerTest, BuiltInListDecodesToTheKeyboardsEmoticonsInOrder)
{
    const char32_t expected[] = { 0x1F620, 0x1F629, 0x1F632, 0x1F61E, 0x1F635, 0x1F630, 0x1F60B, 0x1F61D, 0x1F61C,
        0x1F624, 0x1F60D, 0x1F612, 0x1F618, 0x1F61A, 0x1F637, 0x1F633, 0x1F603, 0x1F605, 0x1F622, 0x1F604, 0x1F60A,
        0x1F601, 0x1F606, 0x1F62D, 0x1F628, 0x1F623, 0x1F621, 0x1F60C, 0x1F616, 0x1F625, 0x1F613, 0x1F60F, 0x1F62A,
        0x1F631, 0x1F614, 0x1F62B, 0x1F609 };
    const PLStickerDataManager& manager = PLStickerDataManager::sharedInstance();
    EXPECT_EQ(&manager, &PLStickerDataManager::sharedInstance());
    ASSERT_EQ(manager.allEmojis().size(), std::size(expected));
    ASSERT_EQ(manager.dataSource().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const PLEmoji& emoji = manager.allEmojis()[i];
        EXPECT_EQ(emoji.text, manager.dataSource()[i]);
        EXPECT_EQ(emoji.text.size(), 12u);
        const std::u16string pair = units(std::u32string(1, expected[i]));
        EXPECT_EQ(utf16FromWtf8(emoji.image), pair);
        EXPECT_EQ(NSStringEmoji::emojiText(emoji.image), emoji.text);
    }
}

TEST(NSStringEmojiTest, EscapesDecodeUnitByUnit)
{
    struct Case {
        const char* stored;
        std::u16string decoded;
    } cases[] = {
        { "\\uD83D\\uDE20", u"\U0001F620" },
        { "\\ud83d\\ude20", u"\U0001F620" }, // lower-case hex
        { "ab\\u4E2D!", u"ab\u4E2D!" },
        { "\\\\u0041", u"\\u0041" }, // an escaped backslash is no escape
        { "\\u12", u"\\u12" }, // cut short: the characters stay
        { "\\uZZZZ", u"\\uZZZZ" },
        { "", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(utf16FromWtf8(NSStringEmoji::emojiImage(c.stored)), c.decoded);
    }
    // A lone surrogate survives both ways.
    const std::string lone = NSStringEmoji::emojiImage("x\\uD83D");
    EXPECT_EQ(utf16FromWtf8(lone), std::u16string(u"x") + char16_t(0xD83D));
    EXPECT_EQ(NSStringEmoji::emojiText(lone), "x\\uD83D");
    // The stored form is ASCII: other bytes are refused.
    EXPECT_EQ(NSStringEmoji::emojiImage("\xE4\xB8\xAD"), "");
    EXPECT_EQ(NSStringEmoji::emojiText("a\\b\xE4\xB8\xAD"), "a\\\\b\\u4E2D");
}

TEST(PLEmojiPatternTest, DeleteKeyTable)
{
    struct Case {
        const char* name;
        std::u16string text;
        NSRange selection;
        std::optional<NSRange> deleted;
    } cases[] = {
        { "emoji after a", units(U"a\U0001F620"), { 3, 0 }, NSRange { 1, 2 } },
        { "flag", units(U"x\U0001F1E8\U0001F1F3"), { 5, 0 }, NSRange { 1, 4 } },
        { "base with skin tone", units(U"\U0001F44D\U0001F3FD"), { 4, 0 }, NSRange { 0, 4 } },
        { "base with U+FE0F", units(U"\u2764\uFE0F"), { 2, 0 }, NSRange { 0, 2 } },
        { "BMP base alone", units(U"a\u2600"), { 2, 0 }, NSRange { 1, 1 } },
        { "chinese character", units(U"\u4E2D\u6587"), { 2, 0 }, NSRange { 1, 1 } },
        { "U+20000 whole", units(U"a\U00020000"), { 3, 0 }, NSRange { 1, 2 } },
        { "lone high surrogate alone", std::u16string(u"ab") + char16_t(0xD83D), { 3, 0 }, NSRange { 2, 1 } },
        { "lone low surrogate alone", std::u16string(u"ab") + char16_t(0xDE20), { 3, 0 }, NSRange { 2, 1 } },
        { "exactly the selection", units(U"ab\U0001F620cd"), { 1, 3 }, NSRange { 1, 3 } },
        { "caret at the start", units(U"\U0001F620"), { 0, 0 }, std::nullopt },
        { "empty text", u"", { 0, 0 }, std::nullopt },
        { "caret between emoji", units(U"\U0001F620\U0001F621"), { 2, 0 }, NSRange { 0, 2 } },
        // A single regional indicator is no flag and no base: one pair goes.
        { "lone regional indicator", units(U"\U0001F1E8"), { 2, 0 }, NSRange { 0, 2 } },
        // Three indicators: the first two pair up, so the third goes alone.
        { "third regional indicator", units(U"\U0001F1E8\U0001F1F3\U0001F1FA"), { 6, 0 }, NSRange { 4, 2 } },
        // A skin tone after a non-base: it is a base itself.
        { "skin tone alone", units(U"a\U0001F3FB"), { 3, 0 }, NSRange { 1, 2 } },
        { "selection held to the text", u"abc", { 2, 9 }, NSRange { 2, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PLEmojiPattern::deleteRange(c.text, c.selection), c.deleted);
    }
}

} // namespace
} // namespace vorel::test
