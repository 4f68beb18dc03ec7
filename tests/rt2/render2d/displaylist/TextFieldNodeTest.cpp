// Text fields laid out with DejaVu Sans through the font system's measurer:
// lines, breaks, wrapping and cutting, styled runs, properties through the
// command buffer, placement, decorations and padded bounds.
#include "rt2/render2d/displaylist/TextFieldNode.h"
#include "ShapeCommands.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/CustomFontMap.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/FontTextMeasurer.h"
#include "rt2/render2d/displaylist/NodeTable.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vorel {
namespace {

// Lays out text fields with a real font and checks each stage: setters or command words change the
// field, layout() turns its text into lines of styled pieces, and prepareDraw() places those
// pieces and builds decorations and bounds. The fixture installs a measurer for as long as a test
// runs, and expected widths come from a second, independent measurer instead of fixed numbers.
// Layout also happens on demand, so several tests go straight to prepareDraw() or a size getter.
// The one test outside the fixture runs with no measurer installed and pins the fallback results.
class TextFieldLayout : public testing::Test {
protected:
    void SetUp() override { ASSERT_GT(measure("a"), 0) << "DejaVu Sans is not installed"; }

    // A field in DejaVu Sans 30 with `text`.
    void start(TextFieldNode& field, std::string_view text)
    {
        field.setFontFamily("DejaVu Sans");
        field.setText(text);
    }

    // Builds a new measurer for each call, so choosing a size or weight here cannot disturb the
    // one the fields use. The default of 30 is the size a field has until one is set.
    float measure(std::string_view text, bool bold = false, float size = 30)
    {
        FontTextMeasurer reference;
        reference.setFontPath("DejaVu Sans");
        reference.setFontInfo(size, bold, false);
        return reference.measureText(text);
    }

    // Joins the pieces of each line, so expectations do not depend on how styling splits a line.
    static std::vector<std::string> lineTexts(const TextFieldNode& field)
    {
        std::vector<std::string> texts;
        for (const TextLine& line : field.lines()) {
            std::string text;
            for (const TextPiece& piece : line.pieces)
                text += piece.text;
            texts.push_back(text);
        }
        return texts;
    }

    FontTextMeasurer m_measurer;
    // Declared after m_measurer so that it is destroyed first: the scope holds a pointer to the
    // measurer.
    TextMeasurerScope m_scope { &m_measurer };
};

TEST_F(TextFieldLayout, WidthZeroHasNoLines)
{
    TextFieldNode field;
    start(field, "hello");
    // Zero is a real width with room for nothing, unlike −1, which sets no limit.
    field.setTextFieldWidth(0);
    field.layout();
    EXPECT_TRUE(field.lines().empty());
    EXPECT_EQ(0, field.numLines());
    EXPECT_EQ(0, field.textWidth());
    EXPECT_EQ(0, field.textHeight());
}

TEST_F(TextFieldLayout, WidthMinusOneKeepsEachSegmentOnItsLine)
{
    TextFieldNode field;
    const std::string text = "a line far wider than any field would ever be, kept whole";
    start(field, text + "\nnext");
    // Word wrap is on, yet with no width set only the line feed may break the text.
    field.setWordWrap(true);
    field.layout();
    ASSERT_EQ(2, field.numLines());
    EXPECT_EQ((std::vector<std::string> { text, "next" }), lineTexts(field));
    EXPECT_FLOAT_EQ(measure(text), field.lines()[0].width);
    EXPECT_FLOAT_EQ(measure(text), field.textWidth());
    EXPECT_EQ(60, field.textHeight());
    // The line feed belongs to neither line, so the count is exactly that of the first segment.
    EXPECT_EQ(int32_t(text.size()), field.lines()[0].byteCount);
}

TEST_F(TextFieldLayout, CarriageReturnsAndLineFeeds)
{
    // A carriage return and a line feed side by side, in either order, make one break. Two of the
    // same kind make two, with an empty line between them, and a break at the end opens an empty
    // last line.
    struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        { "a\r\nb", { "a", "b" } },
        { "a\n\rb", { "a", "b" } },
        { "a\n\nb", { "a", "", "b" } },
        { "a\r\rb", { "a", "", "b" } },
        { "a\nb\r\nc", { "a", "b", "c" } },
        { "a\n", { "a", "" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        TextFieldNode field;
        start(field, c.text);
        field.layout();
        EXPECT_EQ(c.lines, lineTexts(field));
        // Empty lines are as tall as the others: "a\n\nb" is 3 x 30 = 90.
        EXPECT_EQ(30.0f * float(c.lines.size()), field.textHeight());
    }
}

TEST_F(TextFieldLayout, WordWrapBreaksBeforeTheSecondWord)
{
    TextFieldNode field;
    start(field, "hello world");
    // Room for "hello " but not for both words.
    field.setTextFieldWidth((measure("hello ") + measure("hello world")) / 2);
    field.setWordWrap(true);
    field.layout();
    EXPECT_EQ((std::vector<std::string> { "hello ", "world" }), lineTexts(field));
    // The space at the break stays on the first line and counts in its width.
    EXPECT_FLOAT_EQ(measure("hello "), field.lines()[0].width);

    // Without word wrap the line is cut after the last character that fits.
    field.setWordWrap(false);
    field.layout();
    const std::vector<std::string> cut = lineTexts(field);
    ASSERT_EQ(2u, cut.size());
    // The cut falls inside "world", so the first line holds more than the six bytes of "hello ".
    // Joining both lines must give back the text with nothing lost.
    EXPECT_GT(cut[0].size(), std::string("hello ").size());
    EXPECT_LE(measure(cut[0]), field.floatProperty(TextFieldNode::Width));
    EXPECT_EQ("hello world", cut[0] + cut[1]);
}

TEST_F(TextFieldLayout, ChineseIsCutByWidth)
{
    TextFieldNode field;
    start(field, "你好世界你好世界");
    // There is no space to break at, so even with word wrap the line ends after the last character
    // that fits. Eight characters at three a line give 3, 3 and 2.
    field.setTextFieldWidth(measure("你好世") + 1);
    field.setWordWrap(true);
    field.layout();
    EXPECT_EQ((std::vector<std::string> { "你好世", "界你好", "世界" }), lineTexts(field));
    // Counted in bytes, not characters: three characters of three UTF-8 bytes each.
    EXPECT_EQ(9, field.lines()[0].byteCount);
}

TEST_F(TextFieldLayout, StyledRunsTakeTheFieldsValuesForMinusOne)
{
    TextFieldNode field;
    field.setFontFamily("DejaVu Sans");
    field.setBold(true);
    field.setStroke(1.5f);
    TextFlowElement plain;
    plain.text = "a";
    // Leaves bold, italic, stroke and family unset, so each must come from the field; only the
    // size is its own.
    TextFlowElement fieldBold;
    fieldBold.styled = true;
    fieldBold.text = "bb";
    fieldBold.size = 20;
    TextFlowElement ownStyle;
    ownStyle.styled = true;
    ownStyle.text = "c";
    ownStyle.bold = 0;
    ownStyle.italic = 1;
    ownStyle.stroke = 3;
    ownStyle.textColor = 0x00FF00;
    ownStyle.underline = true;
    ownStyle.fontFamily = "DejaVu Serif";
    field.setTextFlow({ plain, fieldBold, ownStyle });

    ASSERT_EQ(3u, field.runs().size());
    // An unstyled element carries no style; layout points its piece at the field's default style,
    // which the pointer comparison below checks.
    EXPECT_FALSE(field.runs()[0].style);
    const TextStyle& bold = *field.runs()[1].style;
    EXPECT_EQ(1, bold.bold);
    EXPECT_EQ(0, bold.italic);
    EXPECT_EQ(1.5f, bold.stroke);
    EXPECT_EQ(0u, bold.textColor); // −1: the default style's
    EXPECT_EQ("DejaVu Sans", bold.family);
    const TextStyle& own = *field.runs()[2].style;
    EXPECT_EQ(0, own.bold);
    EXPECT_EQ(1, own.italic);
    EXPECT_EQ(3, own.stroke);
    // Colours arrive as RGB and are stored as RGBA with full alpha: 0x00FF00 becomes 0x00FF00FF.
    EXPECT_EQ(0x00FF00FFu, own.textColor);
    EXPECT_EQ("DejaVu Serif", own.family);

    field.layout();
    ASSERT_EQ(1, field.numLines());
    const auto& pieces = field.lines()[0].pieces;
    ASSERT_EQ(3u, pieces.size());
    EXPECT_EQ(&field.defaultStyle(), pieces[0].style);
    EXPECT_FLOAT_EQ(measure("a", true), pieces[0].width);
    EXPECT_FLOAT_EQ(measure("bb", true, 20), pieces[1].width);
    // The tallest piece sets the line height, so the run of size 20 does not shrink it.
    EXPECT_EQ(30, field.lines()[0].height);
}

TEST_F(TextFieldLayout, SetWidthRedrawsWithoutLayout)
{
    DisplayListHolder holder;
    TextFieldNode field;
    start(field, "hello world");
    field.layout();
    // Cleared so that the flag checked below can only come from setWidth.
    field.clearRasterDirty();
    field.setWidth(100);
    EXPECT_FALSE(field.isLayoutDirty());
    EXPECT_EQ(1u, field.rasterDirty());
    EXPECT_EQ(100, field.floatProperty(TextFieldNode::Width));
    EXPECT_EQ(100, field.explicitWidth());

    // The width property of command 151 lays the text out again.
    test::ShapeCommands commands;
    // After the command and node id come the number of value words, the property number and then
    // the value: here one word for property 3, the width.
    commands.command(151, int32_t(field.id())).add(1).add(3).add(80.0f);
    executeDisplayListCommands(holder, commands.words());
    EXPECT_TRUE(field.isLayoutDirty());
    EXPECT_EQ(80, field.getWidth());
}

TEST_F(TextFieldLayout, PropertiesThroughCommands)
{
    DisplayListHolder holder;
    ContainerNode parent;
    TextFieldNode field;
    parent.addChildAt(field, 0);
    // Adding the child is not what is tested: from here on only the commands can make the parent
    // dirty.
    parent.clearDirty();
    const int32_t id = int32_t(field.id());
    // The name is resolved when the property is set, not at layout: the map is emptied right after
    // the commands run, and the field still reports DejaVu Sans.
    setCustomFont("Game Font", "DejaVu Sans");
    test::ShapeCommands commands;
    // The word count includes the terminating NUL: "Game Font" has 9 bytes, so 9 / 4 + 1 = 3
    // words. The 17 bytes of the next text take 5.
    commands.command(151, id).add(test::ShapeCommands::stringWords("Game Font")).add(7).add("Game Font");
    commands.command(151, id).add(test::ShapeCommands::stringWords("line one\nline two")).add(10);
    commands.add("line one\nline two");
    commands.command(151, id).add(1).add(2).add(0x123456);
    commands.command(151, id).add(1).add(0).add(20.0f);
    executeDisplayListCommands(holder, commands.words());
    clearCustomFonts();

    EXPECT_EQ("DejaVu Sans", field.fontFamily());
    EXPECT_EQ("line one\nline two", field.text());
    EXPECT_EQ(0x123456FFu, field.wordProperty(TextFieldNode::TextColor));
    EXPECT_TRUE(parent.isDirty());
    // No layout() was called, so the getter has to lay the text out itself: two lines at the new
    // size of 20 make 40.
    EXPECT_EQ(40, field.getHeight());
    EXPECT_FLOAT_EQ(measure("line one", false, 20), field.getWidth());
    EXPECT_EQ(0x123456FFu, field.defaultStyle().textColor);
    // The field is declared after the parent and so destroyed first; it is detached while both are
    // alive.
    parent.removeChild(field);
}

TEST_F(TextFieldLayout, TextColours)
{
    // All bits set means no colour and gives a fully transparent 0. Other values move up eight
    // bits and gain alpha FF. The last case has a bit above the 24 colour bits: its red comes out
    // as FF, as if 0x0112 (274) were capped at 255, while green and blue are kept.
    struct {
        uint32_t value, rgba;
    } cases[] = {
        { 0xFFFFFFFF, 0 },
        { 0, 0xFF },
        { 0xFF0000, 0xFF0000FF },
        { 0x123456, 0x123456FF },
        { 0x01123456, 0xFF3456FF },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value);
        EXPECT_EQ(c.rgba, TextFieldNode::textColor(c.value));
    }
}

TEST_F(TextFieldLayout, SingleLineInputHeightIsItsFontSize)
{
    TextFieldNode field;
    start(field, "a\nb\nc");
    field.setType(1);
    // The three lines of text are ignored while the input is single-line, and the answer needs no
    // layout, so the field is still dirty afterwards.
    EXPECT_EQ(30, field.fullTextHeight());
    EXPECT_TRUE(field.isLayoutDirty());
    field.setMultiline(true);
    field.setLineSpacing(4);
    // Spacing goes between lines only: three lines of 30 and two gaps of 4 make 98.
    EXPECT_EQ(90 + 2 * 4, field.fullTextHeight());
}

TEST_F(TextFieldLayout, MegabyteText)
{
    std::string text;
    // Both pieces have lengths divisible by 5, so the remainder is below 5 only at exact multiples
    // of 4000. That puts one line feed in about every 4000 bytes, fewer than 300 in all, and more
    // than 1000 lines can only come from wrapping.
    while (text.size() < (1 << 20))
        text += text.size() % 4000 < 5 ? "paragraph\n" : "word ";
    TextFieldNode field;
    start(field, text);
    field.setWordWrap(true);
    field.setTextFieldWidth(900);
    field.layout();
    ASSERT_GT(field.numLines(), 1000);
    size_t bytes = 0;
    for (const TextLine& line : field.lines()) {
        bytes += size_t(line.byteCount);
        ASSERT_LE(line.width, 900);
    }
    // Every byte but the line feeds is on a line.
    EXPECT_EQ(text.size() - size_t(std::count(text.begin(), text.end(), '\n')), bytes);
}

// Any text (bytes that are no UTF-8 included) with any size a script can
// send lays out, keeps every byte it places once, and prepares a finite box.
TEST_F(TextFieldLayout, ScriptValuesLayOutAndDraw)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Mixes the special values −1 and 0 with other negative, tiny, huge and non-finite ones; the
    // heights are drawn from the same list.
    const float widths[] = { -1, 0, -5, 1, 30, 200, nan, inf, 1e30f };
    const float sizes[] = { 30, 12, 0, -1, nan, 1e30f };
    const std::vector<std::string> pieces
        = { "word", " ", "\r", "\n", "\r\n", "中文", "\xff", "\x80\x80", "é", "。", "a_b", "\t" };
    // A fixed seed makes each run repeat the same rounds, so a failing text comes back.
    std::mt19937 random(110);
    for (int round = 0; round < 150; ++round) {
        std::string text;
        for (int i = int(random() % 30); i > 0; --i)
            text += pieces[random() % pieces.size()];
        SCOPED_TRACE(testing::PrintToString(text));
        TextFieldNode field;
        start(field, text);
        field.setTextFieldWidth(widths[random() % std::size(widths)]);
        field.setTextFieldHeight(widths[random() % std::size(widths)]);
        field.setFontSize(sizes[random() % std::size(sizes)]);
        field.setWordWrap(random() % 2);
        field.setScrollV(int32_t(random() % 5) - 2);
        field.setBorder(random() % 2);
        field.setStroke(sizes[random() % std::size(sizes)]);
        test::LogCapture quiet;
        field.layout();
        ASSERT_EQ(size_t(field.numLines()), field.lines().size());
        size_t bytes = 0;
        for (const TextLine& line : field.lines())
            bytes += size_t(line.byteCount);
        // Not an equality: line breaks are on no line, and a width of 0 places nothing at all.
        ASSERT_LE(bytes, text.size());
        field.prepareDraw();
        const DisplayRect& box = field.textBounds();
        ASSERT_TRUE(std::isfinite(box.width) && std::isfinite(box.height));
    }
}

// A plain TEST without the fixture, so no measurer scope is in force and measuring and cutting
// both use their fallbacks.
TEST(TextFieldWithoutRenderer, MeasuresTenAndCutsOne)
{
    test::LogCapture log;
    TextFieldNode field;
    field.setText("abc");
    field.layout();
    // The fallback is 10 for the whole string, not for each character.
    EXPECT_EQ(10, field.textWidth());
    EXPECT_NE(std::string::npos, log.text().find("sys_measureTextWidth: renderer is null"));

    field.setTextFieldWidth(5);
    field.layout();
    EXPECT_NE(std::string::npos, log.text().find("sys_cutTextWithWidth: renderer is null"));
    // Cutting one byte at a time still moves forward, so layout ends even though the fallback
    // width of 10 never fits into 5.
    EXPECT_EQ(3, field.numLines()); // one byte per line
}

TEST_F(TextFieldLayout, PlacesLinesByAlignmentAndScroll)
{
    TextFieldNode field;
    start(field, "ab\ncd\nef");
    field.setTextFieldWidth(200);
    field.setTextAlign(2);
    field.prepareDraw();
    ASSERT_EQ(3u, field.drawList().size());
    // Alignment 2 centres: half of the free width, rounded to a whole pixel.
    EXPECT_EQ(std::round(0.5f * (200 - measure("ab"))), field.drawList()[0].x);
    // y is the middle of a line, not its top: 15 for the first line of 30, 45 for the second.
    EXPECT_EQ(15, field.drawList()[0].y);
    EXPECT_EQ(45, field.drawList()[1].y);

    // Height 150 in the middle: the 90 pixels of text start 30 down.
    field.setTextFieldHeight(150);
    field.setVerticalAlign(2);
    field.prepareDraw();
    EXPECT_EQ(30 + 15, field.drawList()[0].y);

    // Height 40 from line 2: only lines whose middle is inside are placed.
    field.setTextFieldHeight(40);
    // Scroll counts lines from 1, so "ab" is skipped and "cd" moves to the top. The middle of "ef"
    // would be at 45, past the height of 40.
    field.setScrollV(2);
    field.prepareDraw();
    ASSERT_EQ(1u, field.drawList().size());
    EXPECT_EQ("cd", field.drawList()[0].piece.text);
    EXPECT_EQ(15, field.drawList()[0].y);

    // New text drops the placed pieces at once: they point at the old runs.
    field.setText("gh");
    // Checked before any new layout, because setText itself must empty both lists.
    EXPECT_TRUE(field.drawList().empty());
    EXPECT_TRUE(field.lines().empty());

    // Width 0 draws nothing, not even what an earlier layout placed.
    field.setTextFieldHeight(-1);
    field.prepareDraw();
    ASSERT_EQ(1u, field.drawList().size());
    // setWidth does not ask for a layout, so prepareDraw has to notice the zero width itself and
    // drop the piece placed just before.
    field.setWidth(0);
    EXPECT_FALSE(field.isLayoutDirty());
    field.prepareDraw();
    EXPECT_TRUE(field.drawList().empty());
}

TEST_F(TextFieldLayout, DecorationsAndPaddedBounds)
{
    TextFieldNode field;
    field.setFontFamily("DejaVu Sans");
    TextFlowElement underlined;
    underlined.styled = true;
    underlined.underline = true;
    underlined.textColor = 0xFF0000;
    underlined.text = "ab";
    field.setTextFlow({ underlined });
    field.setBackground(true);
    field.setBorder(true);
    field.setBorderColor(0x0000FF);
    field.prepareDraw();

    const float width = measure("ab");
    ASSERT_TRUE(field.decoration());
    EXPECT_EQ(field.id(), field.decoration()->ownerId());
    const auto& paths = field.decoration()->paths();
    // The order is the paint order: background, border, then underline. The casts below are
    // unchecked and rely on it.
    ASSERT_EQ(3u, paths.size());
    // No background colour was set, so this is the default, opaque white.
    EXPECT_EQ(0xFFFFFFFFu, static_cast<SolidFillPath&>(*paths[0]).rgba);
    EXPECT_EQ(0x0000FFFFu, static_cast<StrokePath&>(*paths[1]).rgba);
    EXPECT_EQ(0xFF0000FFu, static_cast<StrokePath&>(*paths[2]).rgba);
    EXPECT_EQ(2, static_cast<StrokePath&>(*paths[2]).thickness);
    ASSERT_EQ(1u, field.underlines().size());
    EXPECT_EQ(30, field.underlines()[0].y);
    // The underline takes whole pixels, dropping the fraction of the text width.
    EXPECT_EQ(int32_t(width), field.underlines()[0].width);

    // Content width × 30, 2 more for the border, 2 around, whole pixels.
    const DisplayRect expected { -2, -2, std::ceil(width + 2) + 4, 36 };
    EXPECT_EQ(expected, field.textBounds());
    EXPECT_EQ(expected, field.decoration()->bounds());

    // The field owns its decoration: deleting its id does nothing.
    DisplayListHolder holder;
    holder.deleteNode(field.decoration()->id());
    EXPECT_EQ(field.decoration(), NodeTable::find(field.decoration()->id()));

    // With a stroke of 1.5 (s = 3) the box grows by 2s and moves back s + 2.
    field.setStroke(1.5f);
    // Turned off so that its 2 extra pixels do not mix with the growth caused by the stroke.
    field.setBorder(false);
    field.prepareDraw();
    EXPECT_EQ((DisplayRect { -5, -5, std::ceil(width + 6) + 4, 30 + 6 + 4 }), field.textBounds());
}

TEST_F(TextFieldLayout, TypingInputDrawsOnlyBackgroundAndBorder)
{
    TextFieldNode field;
    start(field, "abc");
    field.setType(1);
    field.setBackground(true);
    field.setIsTyping(true);
    EXPECT_TRUE(field.isTyping());
    field.prepareDraw();
    EXPECT_TRUE(field.drawList().empty());
    ASSERT_TRUE(field.decoration());
    // The single path is the background, since this field never turns its border on.
    EXPECT_EQ(1u, field.decoration()->paths().size());
}

} // namespace
} // namespace vorel
