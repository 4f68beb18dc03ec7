// Line layout with real fonts: sizes that grow with the text and the font
// size, line breaks, wrapping at words and between CJK characters, attribute
// runs and fallback faces in the glyph runs; a long text in bounded memory.
#include "platform/coretext/CTFramesetter.h"
#include "platform/coretext/CTFontManager.h"
#include "tests/support/PeakResidentMemory.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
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
