// Line layout with real fonts: sizes that grow with the text and the font
// size, line breaks, wrapping at words and between CJK characters, attribute
// runs and fallback faces in the glyph runs; a long text in bounded memory;
// lines truncated for an ellipsis between whole characters.
#include "platform/coretext/CTFramesetter.h"
#include "platform/coretext/CTFontManager.h"
#include "tests/support/PeakResidentMemory.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

namespace vorel {
namespace {

class CTFramesetterTest : public ::testing::Test {
protected:
    CTFont& font(float size)
    {
        m_font = m_manager.createFont("DejaVu Sans", size);
        EXPECT_NE(nullptr, m_font);
        return *m_font;
    }

    CTFontManager m_manager;
    std::shared_ptr<CTFont> m_font;
};

TEST_F(CTFramesetterTest, SizeGrowsWithTextAndFontSize)
{
    struct Row {
        const char* smaller;
        float smallerSize;
        const char* larger;
        float largerSize;
        bool taller;
    };
    const Row rows[] = {
        { "FPS: 6", 12, "FPS: 60", 12, false },
        { "FPS: 60", 12, "FPS: 60", 24, true },
        { "Draw: 1", 12, "Draw: 1\nDraw: 10", 12, true },
        { "i", 12, "W", 12, false },
        { "60", 12, "帧率 60", 12, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.smaller << " / " << row.larger);
        const CTFrameSize small = CTFramesetter(font(row.smallerSize), row.smaller).suggestFrameSize(0);
        const CTFrameSize large = CTFramesetter(font(row.largerSize), row.larger).suggestFrameSize(0);
        EXPECT_GT(small.width, 0);
        EXPECT_GE(large.width, small.width);
        EXPECT_NE(large.width, small.width);
        if (row.taller) {
            EXPECT_GT(large.height, small.height);
        } else {
            EXPECT_FLOAT_EQ(large.height, small.height);
        }
    }
}

TEST_F(CTFramesetterTest, LinesFollowLineBreaksAndWidth)
{
    CTFont& f = font(12);
    const float lineHeight = f.lineHeight();
    const float wordWidth = CTFramesetter(f, "warning").suggestFrameSize(0).width;
    struct Row {
        const char* text;
        float width;
        size_t maxLines;
        size_t lines;
    };
    const Row rows[] = {
        { "", 0, 0, 0 },
        { "one line", 0, 0, 1 },
        { "one line\n", 0, 0, 1 },
        { "two\nlines\n", 0, 0, 2 },
        { "a\n\nb", 0, 0, 3 },
        { "warning warning warning", 0, 0, 1 },
        { "warning warning warning", wordWidth * 1.5f, 0, 3 },
        { "warning warning warning", wordWidth * 2.5f, 0, 2 },
        { "warning warning warning", wordWidth * 1.5f, 2, 2 },
        { "warningwarning", wordWidth * 1.5f, 0, 2 },
        { "帧率帧率帧率", 12 * 2.5f, 0, 3 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << '"' << row.text << "\" in " << row.width);
        const CTFramesetter setter(f, row.text);
        const std::vector<CTLine> lines = setter.createLines(row.width, row.maxLines);
        ASSERT_EQ(row.lines, lines.size());
        for (const CTLine& line : lines) {
            EXPECT_FLOAT_EQ(lineHeight, line.height());
            if (row.width > 0) {
                EXPECT_LE(line.typographicWidth(), row.width);
            }
        }
        EXPECT_FLOAT_EQ(float(row.lines) * lineHeight, setter.suggestFrameSize(row.width, row.maxLines).height);
    }
    // Words stay whole: each wrapped line is one word without its space.
    for (const CTLine& line : CTFramesetter(f, "warning warning warning").createLines(wordWidth * 1.5f))
        EXPECT_FLOAT_EQ(wordWidth, line.typographicWidth());
}

TEST_F(CTFramesetterTest, RunsFollowAttributesAndFallbackFaces)
{
    CTFont& f = font(12);
    // "FPS: " in attribute 0, "帧率 " in 1, "60" in 2.
    const std::string text = "FPS: 帧率 60";
    const size_t lengths[] = { 5, 7, 2 };
    const std::vector<CTLine> lines = CTFramesetter(f, text, lengths).createLines(0);
    ASSERT_EQ(1u, lines.size());
    const std::vector<CTRun>& runs = lines[0].runs();
    ASSERT_EQ(3u, runs.size());
    const size_t glyphs[] = { 5, 3, 2 };
    float lastX = -1;
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i, runs[i].attribute);
        EXPECT_EQ(glyphs[i], runs[i].glyphs.size());
        for (const CTGlyph& glyph : runs[i].glyphs) {
            EXPECT_NE(0u, glyph.index) << "no missing-glyph boxes";
            EXPECT_GT(glyph.x, lastX);
            lastX = glyph.x;
        }
    }
    EXPECT_EQ(f.primaryFace(), runs[0].face);
    EXPECT_NE(f.primaryFace(), runs[1].face) << "the Chinese run is in the CJK face";
    EXPECT_EQ(f.primaryFace(), runs[2].face) << "digits go back to the requested family";
}

TEST_F(CTFramesetterTest, AttributeLengthsThatMissTheTextStayInside)
{
    CTFont& f = font(12);
    struct Row {
        const char* name;
        std::vector<size_t> lengths;
        std::vector<size_t> attributes; // of the runs, in order
    };
    const Row rows[] = {
        { "none", {}, { 0 } },
        { "longer than the text", { 100, 5 }, { 0 } },
        { "shorter than the text", { 2, 1 }, { 0, 1 } },
        { "huge", { SIZE_MAX, SIZE_MAX }, { 0 } },
        { "empty runs", { 0, 0, 4 }, { 2 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<CTLine> lines = CTFramesetter(f, "abcd", row.lengths).createLines(0);
        ASSERT_EQ(1u, lines.size());
        std::vector<size_t> attributes;
        size_t glyphs = 0;
        for (const CTRun& run : lines[0].runs()) {
            attributes.push_back(run.attribute);
            glyphs += run.glyphs.size();
        }
        EXPECT_EQ(row.attributes, attributes);
        EXPECT_EQ(4u, glyphs);
    }
}

// A long text (a server's message of a megabyte) is laid out and measured
// in memory that grows by a few bytes a character; the same text in pieces
// gives the same lines as a short one does.
TEST_F(CTFramesetterTest, LongTextIsLaidOutInBoundedMemory)
{
    CTFont& f = font(16);
    const std::string word = "warning 帧率 ";
    std::string text;
    while (text.size() < (1u << 20))
        text += word;
    const float width = 335;
    // Fonts, shaping caches and ICU's break tables are loaded first.
    (void)CTFramesetter(f, word).createLines(width);
    struct Row {
        const char* name;
        bool keepLines;
        float width;
        double maxBytesPerCharacter;
    };
    const Row rows[] = {
        { "measured, wrapped", false, width, 4 },
        { "measured on one line", false, 0, 4 },
        { "laid out, wrapped", true, width, 40 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!test::resetPeakResidentBytes())
            GTEST_SKIP() << "the peak resident memory cannot be reset here";
        const size_t before = test::peakResidentBytes();
        const CTFramesetter setter(f, text);
        size_t lineCount = 0;
        float height = 0;
        if (row.keepLines) {
            const std::vector<CTLine> lines = setter.createLines(row.width);
            lineCount = lines.size();
            for (const CTLine& line : lines)
                height += line.height();
        } else {
            height = setter.suggestFrameSize(row.width).height;
        }
        const double grown = double(test::peakResidentBytes() - before);
        if (test::peakIsTheCodes) {
            EXPECT_LT(grown / double(text.size()), row.maxBytesPerCharacter)
                << grown / 1e6 << " MB for " << text.size() / 1e6 << " MB of text";
        }
        EXPECT_GT(height, row.width > 0 ? 1000 * f.lineHeight() : 0);
        if (row.keepLines) {
            EXPECT_GT(lineCount, 1000u);
        }
    }
    // The lines of the long text are those its start alone gives.
    const std::string start = text.substr(0, 10 * word.size());
    const std::vector<CTLine> shortLines = CTFramesetter(f, start).createLines(width);
    const std::vector<CTLine> longLines = CTFramesetter(f, text).createLines(width, shortLines.size() - 1);
    ASSERT_GT(shortLines.size(), 2u);
    for (size_t i = 0; i + 1 < shortLines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(shortLines[i].typographicWidth(), longLines[i].typographicWidth());
        ASSERT_EQ(shortLines[i].runs().size(), longLines[i].runs().size());
        for (size_t r = 0; r < shortLines[i].runs().size(); ++r)
            EXPECT_EQ(shortLines[i].runs()[r].glyphs.size(), longLines[i].runs()[r].glyphs.size());
    }
}

} // namespace
} // namespace vorel

namespace vorel {
namespace {

// Emoji sequences shape as one glyph of the colour emoji font, text beside
// them stays in the requested family, and a text-style character goes to the
// emoji font only with the emoji selector.
TEST_F(CTFramesetterTest, EmojiSequencesTakeTheColourFaceWhole)
{
    struct Row {
        const char* name;
        const char* text;
        // The family of each run and its glyph count.
        std::vector<std::pair<std::string, size_t>> runs;
    };
    const std::string latin = "DejaVu Sans";
    const std::string emoji = "Noto Color Emoji";
    const Row rows[] = {
        { "between letters", "a\U0001F600b", { { latin, 1 }, { emoji, 1 }, { latin, 1 } } },
        { "skin tone", "\U0001F44D\U0001F3FD", { { emoji, 1 } } },
        { "flag", "\U0001F1E8\U0001F1F3", { { emoji, 1 } } },
        { "joined family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", { { emoji, 1 } } },
        { "keycap", "1\uFE0F\u20E3", { { emoji, 1 } } },
        { "text style without selector", "\u263A", { { latin, 1 } } },
        { "text style with the emoji selector", "\u263A\uFE0F", { { emoji, 1 } } },
        { "emoji style with the text selector", "\u2614\uFE0E", { { latin, 2 } } },
    };
    CTFont& textFont = font(20);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CTLine line = CTFramesetter(textFont, row.text).createLine();
        std::vector<std::pair<std::string, size_t>> runs;
        for (const CTRun& run : line.runs())
            runs.emplace_back(run.face->familyName(), run.glyphs.size());
        EXPECT_EQ(row.runs, runs);
    }
}

// The emoji font has one bitmap size; its advances and metrics follow the
// size asked for, as an outline font's do.
TEST_F(CTFramesetterTest, EmojiAdvancesScaleWithTheFontSize)
{
    const char* grin = "\U0001F600";
    for (const float size : { 12.0f, 20.0f, 40.0f, 160.0f }) {
        SCOPED_TRACE(size);
        const CTLine line = CTFramesetter(font(size), grin).createLine();
        ASSERT_EQ(1u, line.runs().size());
        ASSERT_EQ("Noto Color Emoji", line.runs()[0].face->familyName());
        // Noto's emoji are 1.245 em wide.
        EXPECT_NEAR(size * 1.245f, line.advanceWidth(), size * 0.02f);
        const CTFontFace& face = *line.runs()[0].face;
        EXPECT_NEAR(size * 1.2f, face.ascent() + face.descent(), size * 0.1f);
        // The line holds the emoji: at least the text font's height.
        EXPECT_GE(line.height(), font(size).lineHeight());
        EXPECT_LT(line.height(), size * 1.6f);
    }
}

} // namespace
} // namespace vorel

namespace vorel {
namespace {

// A glyph as a line holds it: its face and its index there.
using FaceGlyph = std::pair<const CTFontFace*, uint32_t>;

std::vector<FaceGlyph> glyphsOf(const CTLine& line)
{
    std::vector<FaceGlyph> glyphs;
    for (const CTRun& run : line.runs()) {
        for (const CTGlyph& glyph : run.glyphs)
            glyphs.emplace_back(run.face, glyph.index);
    }
    return glyphs;
}

// Truncated at every width from the ellipsis's to the text's, a line keeps
// whole characters (emoji sequences, flags, accented letters, CJK): its
// glyphs besides the ellipsis are those of a start (truncated at the end), an
// end (at the start) or both (in the middle) of the text cut between
// characters, as many as fit beside the ellipsis, and the line fits the width.
TEST_F(CTFramesetterTest, TruncatedLinesKeepWholeCharactersBesideTheEllipsis)
{
    struct Row {
        const char* name;
        std::vector<std::string> characters;
    };
    const Row rows[] = {
        { "Latin", { "T", "r", "u", "n", "c", "a", "t", "e", "d", "W", "o", "r", "d", "s" } },
        { "CJK", { "礼", "包", "名", "称", "非", "常", "长", "的", "一", "个", "礼", "包" } },
        { "emoji sequences",
            { "a", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "b", "\U0001F44D\U0001F3FD", "\U0001F1E8\U0001F1F3",
                "c", "\U0001F468\u200D\U0001F469\u200D\U0001F467" } },
        // Joined emoji the colour font has no glyph for: several glyphs, one character.
        { "emoji joined without a glyph of their own",
            { "\U0001F44D\u200D\U0001F44E", "a", "\U0001F600\u200D\U0001F4A5", "\U0001F44D\u200D\U0001F44E", "b",
                "\U0001F600\u200D\U0001F4A5" } },
        { "accented letters", { "e\u0301", "a\u0300", "o\u0302", "u\u0308", "e\u0301", "i\u0301" } },
        // Marks without a precomposed letter: a glyph each, one character with their base.
        { "stacked marks", { "x\u0301", "q\u0323\u0301", "w\u0308", "z\u0302\u0323", "x\u0301", "q\u0323\u0301" } },
    };
    CTFont& f = font(20);
    CTFontFace* ellipsisFace = f.faceForCharacter(U'\u2026');
    ASSERT_NE(nullptr, ellipsisFace);
    const FaceGlyph ellipsis { ellipsisFace, ellipsisFace->glyphForCharacter(U'\u2026') };
    const float ellipsisWidth = CTFramesetter(f, "\u2026").createLine().advanceWidth();
    ASSERT_GT(ellipsisWidth, 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t n = row.characters.size();
        // The glyphs and widths of the text's first and last k characters.
        std::vector<std::vector<FaceGlyph>> heads(n + 1), tails(n + 1);
        std::vector<float> headWidths(n + 1), tailWidths(n + 1);
        for (size_t k = 0; k <= n; ++k) {
            std::string head, tail;
            for (size_t i = 0; i < k; ++i) {
                head += row.characters[i];
                tail += row.characters[n - k + i];
            }
            const CTLine headLine = CTFramesetter(f, head).createLine();
            const CTLine tailLine = CTFramesetter(f, tail).createLine();
            heads[k] = glyphsOf(headLine);
            tails[k] = glyphsOf(tailLine);
            headWidths[k] = headLine.typographicWidth();
            tailWidths[k] = tailLine.typographicWidth();
        }
        const std::string text = [&] {
            std::string all;
            for (const std::string& c : row.characters)
                all += c;
            return all;
        }();
        const float textWidth = headWidths[n];
        const CTFramesetter setter(f, text);
        // Kerning at the cut moves a width by less than this.
        constexpr float slack = 0.6f;
        for (float width = ellipsisWidth; width < textWidth - 0.5f; width += 1.5f) {
            for (CTLineTruncation truncation :
                { CTLineTruncation::End, CTLineTruncation::Start, CTLineTruncation::Middle }) {
                SCOPED_TRACE(testing::Message() << "width " << width << ", truncation " << int(truncation));
                const std::optional<CTLine> line = setter.createTruncatedLine(0, text.size(), width, truncation);
                ASSERT_TRUE(line);
                EXPECT_LE(line->typographicWidth(), width + 0.01f);
                const std::vector<FaceGlyph> glyphs = glyphsOf(*line);
                const auto at = std::find(glyphs.begin(), glyphs.end(), ellipsis);
                ASSERT_NE(glyphs.end(), at) << "an ellipsis";
                EXPECT_EQ(glyphs.end(), std::find(at + 1, glyphs.end(), ellipsis)) << "one ellipsis";
                const std::vector<FaceGlyph> before(glyphs.begin(), at), after(at + 1, glyphs.end());
                const auto head = std::find(heads.begin(), heads.end(), before);
                const auto tail = std::find(tails.begin(), tails.end(), after);
                ASSERT_NE(heads.end(), head) << "the glyphs before the ellipsis start the text at a character";
                ASSERT_NE(tails.end(), tail) << "the glyphs after the ellipsis end the text at a character";
                const size_t kept = size_t(head - heads.begin());
                const size_t keptAtEnd = size_t(tail - tails.begin());
                EXPECT_LT(kept + keptAtEnd, n) << "something is left out";
                const float room = width - ellipsisWidth;
                if (truncation == CTLineTruncation::End) {
                    EXPECT_EQ(0u, keptAtEnd);
                    EXPECT_GT(headWidths[kept + 1], room - slack) << "one more character would not fit";
                } else if (truncation == CTLineTruncation::Start) {
                    EXPECT_EQ(0u, kept);
                    EXPECT_GT(tailWidths[keptAtEnd + 1], room - slack) << "one more character would not fit";
                } else if (room > 2 * (textWidth / float(n)) * 3) {
                    EXPECT_GT(kept, 0u) << "the text's start is kept";
                    EXPECT_GT(keptAtEnd, 0u) << "the text's end is kept";
                }
            }
        }
        // Text that fits is not truncated, unless text after it goes unseen:
        // then the ellipsis ends it, whatever the truncation.
        for (CTLineTruncation truncation :
            { CTLineTruncation::End, CTLineTruncation::Start, CTLineTruncation::Middle }) {
            SCOPED_TRACE(int(truncation));
            EXPECT_FALSE(setter.createTruncatedLine(0, text.size(), textWidth + 0.5f, truncation));
            const std::optional<CTLine> followed
                = setter.createTruncatedLine(0, text.size(), textWidth + ellipsisWidth + 0.5f, truncation, true);
            ASSERT_TRUE(followed);
            std::vector<FaceGlyph> expected = heads[n];
            expected.push_back(ellipsis);
            EXPECT_EQ(expected, glyphsOf(*followed));
            // Narrower than the ellipsis: nothing is shown, not a part of a glyph.
            const std::optional<CTLine> narrow
                = setter.createTruncatedLine(0, text.size(), ellipsisWidth / 2, truncation);
            ASSERT_TRUE(narrow);
            EXPECT_TRUE(glyphsOf(*narrow).empty());
        }
    }
}

// The ellipsis drops the white space beside it, and stands for the text of a
// piece of a larger text: a line after the first is truncated where it starts.
TEST_F(CTFramesetterTest, TruncationDropsWhiteSpaceAtTheCutAndKeepsThePiecesStart)
{
    CTFont& f = font(16);
    const std::string text = "first line\nsecond words here";
    const size_t second = text.find('\n') + 1;
    const float wordWidth = CTFramesetter(f, "second").createLine().typographicWidth();
    const float spaceWidth = CTFramesetter(f, "second ").createLine().advanceWidth() - wordWidth;
    const float ellipsisWidth = CTFramesetter(f, "\u2026").createLine().advanceWidth();
    // Room for "second" and its space beside the ellipsis, not for the "w" after them.
    const float width = wordWidth + spaceWidth + ellipsisWidth + 1;
    const std::optional<CTLine> line
        = CTFramesetter(f, text).createTruncatedLine(second, text.size(), width, CTLineTruncation::End);
    ASSERT_TRUE(line);
    EXPECT_EQ(second, line->stringStart());
    std::vector<FaceGlyph> expected = glyphsOf(CTFramesetter(f, "second\u2026").createLine());
    EXPECT_EQ(expected, glyphsOf(*line)) << "no space before the ellipsis";
}

// A long text truncated to one line (a server's message of a megabyte in a
// one-line label) holds no more than a line's glyphs from either end.
TEST_F(CTFramesetterTest, LongTextIsTruncatedInBoundedMemory)
{
    CTFont& f = font(16);
    const std::string word = "warning 帧率 ";
    std::string text;
    while (text.size() < (1u << 20))
        text += word;
    (void)CTFramesetter(f, word).createTruncatedLine(0, word.size(), 30, CTLineTruncation::Middle);
    for (CTLineTruncation truncation : { CTLineTruncation::End, CTLineTruncation::Start, CTLineTruncation::Middle }) {
        SCOPED_TRACE(int(truncation));
        if (!test::resetPeakResidentBytes())
            GTEST_SKIP() << "the peak resident memory cannot be reset here";
        const size_t before = test::peakResidentBytes();
        const std::optional<CTLine> line = CTFramesetter(f, text).createTruncatedLine(0, text.size(), 335, truncation);
        const double grown = double(test::peakResidentBytes() - before);
        if (test::peakIsTheCodes) {
            EXPECT_LT(grown / double(text.size()), 1.0) << grown / 1e6 << " MB for " << text.size() / 1e6 << " MB";
        }
        ASSERT_TRUE(line);
        EXPECT_LE(line->typographicWidth(), 335);
        EXPECT_GT(line->typographicWidth(), 300);
    }
}

} // namespace
} // namespace vorel
