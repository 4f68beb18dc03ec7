// Labels: plain and coloured text, and the size their text needs in the
// system fonts; line break modes: where the ellipsis of a text that does not
// fit stands, whole glyphs either side of it, the last line of several
// truncated, the mode's default and its key in layout files, and the text
// inputs' labels that never truncate.
#include "platform/uikit/UILabel.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFramesetter.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/ViewTreeRenderer.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorel {
namespace {

constexpr UIColor red { 1, 0, 0, 1 };
constexpr UIColor green { 0, 1, 0, 1 };

TEST(UILabel, PlainTextTakesTheTextColourAndARecolourCoversAllRuns)
{
    UILabel label;
    label.setTextColor(red);
    label.setText("FPS: 60");
    const std::vector<AttributedTextRun> plain { { "FPS: 60", red } };
    EXPECT_EQ(plain, label.attributedText().runs());

    AttributedText text;
    text.append("warn\n", red);
    text.append("info\n", green);
    label.setAttributedText(text);
    EXPECT_EQ("warn\ninfo\n", label.text());
    EXPECT_EQ(2u, label.attributedText().runs().size());
    label.setTextColor(green);
    const std::vector<AttributedTextRun> recoloured { { "warn\ninfo\n", green } };
    EXPECT_EQ(recoloured, label.attributedText().runs());
}

TEST(UILabel, SizeThatFitsFollowsTextFontAndLines)
{
    auto fit = [](const char* text, float size, bool bold, int32_t lines, float width) {
        UILabel label;
        label.setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
        label.setNumberOfLines(lines);
        label.setText(text);
        return label.sizeThatFits({ width, 1000 });
    };
    const CGSize base = fit("Draw: 12", 12, false, 1, 0);
    ASSERT_GT(base.width, 20);
    ASSERT_GT(base.height, 12);
    EXPECT_EQ(base.width, std::ceil(base.width)) << "rounded up to whole points";

    struct Row {
        const char* name;
        CGSize size;
        bool wider;
        float heightInLines;
    };
    const Row rows[] = {
        { "more text", fit("Draw: 12345", 12, false, 1, 0), true, 1 },
        { "bold", fit("Draw: 12", 12, true, 1, 0), true, 1 },
        { "a larger font", fit("Draw: 12", 24, false, 1, 0), true, 2 },
        { "a line break", fit("Draw: 12\nDraw: 12", 12, false, 0, 0), false, 2 },
        { "two lines at most", fit("a\nb\nc", 12, false, 2, 0), false, 2 },
        { "wrapped at the width", fit("Draw: 12 Draw: 12", 12, false, 0, base.width + 2), false, 2 },
        { "one line never wraps", fit("Draw: 12 Draw: 12", 12, false, 1, base.width + 2), true, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.wider) {
            EXPECT_GT(row.size.width, base.width);
        } else {
            EXPECT_LE(row.size.width, base.width);
        }
        EXPECT_NEAR(row.heightInLines * base.height, row.size.height, 1.5f);
    }
    EXPECT_EQ((CGSize {}), fit("", 12, false, 0, 100));
}

constexpr const char* ellipsis = "\u2026";

// Where a line shows the ellipsis of the label's font, if it does.
enum class Place { None, Start, Middle, End };

Place ellipsisPlace(const CTLine& line, CTFont& font)
{
    const CTFontFace* face = font.faceForCharacter(U'\u2026');
    const uint32_t glyph = face ? face->glyphForCharacter(U'\u2026') : 0;
    std::vector<bool> isEllipsis;
    for (const CTRun& run : line.runs()) {
        for (const CTGlyph& g : run.glyphs)
            isEllipsis.push_back(run.face == face && g.index == glyph);
    }
    const auto count = std::count(isEllipsis.begin(), isEllipsis.end(), true);
    if (count == 0)
        return Place::None;
    EXPECT_EQ(1, count) << "one ellipsis";
    if (isEllipsis.front())
        return Place::Start;
    return isEllipsis.back() ? Place::End : Place::Middle;
}

const char* nameOf(NSLineBreakMode mode)
{
    static const char* const names[]
        = { "word wrapping", "char wrapping", "clipping", "truncating head", "truncating tail", "truncating middle" };
    return names[int(mode)];
}

// A one-line label in each mode, with a text that does not fit and one that
// does: the truncating modes put the ellipsis at the start, the middle or the
// end and fit the line in the label; clipping shows the whole line, cut at the
// edge; the wrapping modes show what fits, ending between words or characters.
TEST(UILabel, EachLineBreakModeShowsAOneLineTextThatDoesNotFitItsOwnWay)
{
    const UIFont font = UIFont::systemFontOfSize(15);
    const auto ctFont = font.ctFont();
    ASSERT_TRUE(ctFont);
    const std::string longText = "Daily gift with a long name 每日登录礼包 😀 and more";
    auto widthOf
        = [&](const std::string& text) { return CTFramesetter(*ctFont, text).createLine().typographicWidth(); };
    // Room for "Daily gift with a lo": word wrapping ends before "long", char wrapping in it.
    const float width = widthOf("Daily gift with a lo") + 1;
    const float fullWidth = widthOf(longText);
    ASSERT_GT(fullWidth, 2 * width);
    struct Row {
        NSLineBreakMode mode;
        Place place;
        bool fitsTheLabel;
    };
    const Row rows[] = {
        { NSLineBreakMode::ByTruncatingTail, Place::End, true },
        { NSLineBreakMode::ByTruncatingHead, Place::Start, true },
        { NSLineBreakMode::ByTruncatingMiddle, Place::Middle, true },
        { NSLineBreakMode::ByClipping, Place::None, false },
        { NSLineBreakMode::ByWordWrapping, Place::None, true },
        { NSLineBreakMode::ByCharWrapping, Place::None, true },
    };
    std::vector<float> wrappedWidths;
    for (const Row& row : rows) {
        SCOPED_TRACE(nameOf(row.mode));
        UILabel label({ 0, 0, width, 30 });
        label.setFont(font);
        label.setLineBreakMode(row.mode);
        EXPECT_EQ(row.mode, label.lineBreakMode());
        label.setText(longText);
        const std::span<const CTLine> lines = label.shownLines(ctFont, { width, 30 });
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(row.place, ellipsisPlace(lines[0], *ctFont));
        if (row.fitsTheLabel) {
            EXPECT_LE(lines[0].typographicWidth(), width);
            EXPECT_GT(lines[0].typographicWidth(), width * 0.6f) << "the line is filled";
        } else {
            EXPECT_FLOAT_EQ(fullWidth, lines[0].typographicWidth());
        }
        if (row.mode == NSLineBreakMode::ByWordWrapping || row.mode == NSLineBreakMode::ByCharWrapping)
            wrappedWidths.push_back(lines[0].typographicWidth());
        // The size the text needs is the whole text's, whatever is shown.
        EXPECT_EQ(std::ceil(fullWidth), label.sizeThatFits({ width, 30 }).width);

        label.setText("每日礼包 gift");
        const std::span<const CTLine> fitting = label.shownLines(ctFont, { width, 30 });
        ASSERT_EQ(1u, fitting.size());
        EXPECT_EQ(Place::None, ellipsisPlace(fitting[0], *ctFont)) << "a text that fits is shown whole";
        EXPECT_FLOAT_EQ(widthOf("每日礼包 gift"), fitting[0].typographicWidth());
    }
    ASSERT_EQ(2u, wrappedWidths.size());
    EXPECT_FLOAT_EQ(widthOf("Daily gift with a"), wrappedWidths[0]);
    EXPECT_FLOAT_EQ(widthOf("Daily gift with a lo"), wrappedWidths[1]);
}

struct Pixels {
    std::vector<uint8_t> bytes;
    bool operator==(const Pixels&) const = default;
};

Pixels draw(UILabel& label, int width, int height)
{
    UIView root({ 0, 0, float(width), float(height) });
    root.addSubview(&label);
    Pixels pixels { std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0) };
    drawViewTree(root, 1, pixels.bytes, width, height);
    label.removeFromSuperview();
    return pixels;
}

// A label of CJK and an emoji, truncated at its tail or head at widths that
// fall inside glyphs, draws as a label of the whole characters that fit
// beside "…" and the ellipsis does: nothing is cut inside a glyph.
TEST(UILabel, TruncationDrawsWholeGlyphsAndTheEllipsis)
{
    const UIFont font = UIFont::systemFontOfSize(15);
    const auto ctFont = font.ctFont();
    ASSERT_TRUE(ctFont);
    const std::vector<std::string> characters
        = { "礼", "包", "名", "称", "😀", "非", "常", "长", "的", "一", "👍🏽", "个", "礼", "包", "码" };
    auto widthOf
        = [&](const std::string& text) { return CTFramesetter(*ctFont, text).createLine().typographicWidth(); };
    std::string text;
    for (const std::string& c : characters)
        text += c;
    for (NSLineBreakMode mode : { NSLineBreakMode::ByTruncatingTail, NSLineBreakMode::ByTruncatingHead }) {
        for (float width = 60.5f; width < 200; width += 6.25f) {
            SCOPED_TRACE(testing::Message() << nameOf(mode) << " at " << width);
            // The most whole characters that fit with the ellipsis.
            std::string shown = ellipsis;
            for (size_t k = 1; k <= characters.size(); ++k) {
                std::string kept;
                for (size_t i = 0; i < k; ++i)
                    kept += characters[mode == NSLineBreakMode::ByTruncatingTail ? i : characters.size() - k + i];
                const std::string candidate
                    = mode == NSLineBreakMode::ByTruncatingTail ? kept + ellipsis : ellipsis + kept;
                if (widthOf(candidate) > width)
                    break;
                shown = candidate;
            }
            UILabel truncated({ 0, 0, width, 24 });
            truncated.setFont(font);
            truncated.setTextColor({ 1, 1, 1, 1 });
            truncated.setLineBreakMode(mode);
            truncated.setText(text);
            UILabel expected({ 0, 0, width, 24 });
            expected.setFont(font);
            expected.setTextColor({ 1, 1, 1, 1 });
            expected.setLineBreakMode(NSLineBreakMode::ByClipping);
            expected.setText(shown);
            EXPECT_TRUE(draw(truncated, 210, 24) == draw(expected, 210, 24)) << "drawn as \"" << shown << "\"";
        }
    }
}

// A one-line label is laid out once for any width, and truncated again for
// each: drawn narrower, wider and at its first width again, it shows what a
// label made at that width shows.
TEST(UILabel, AOneLineLabelIsTruncatedAgainAtANewWidth)
{
    const UIFont font = UIFont::systemFontOfSize(15);
    const auto ctFont = font.ctFont();
    ASSERT_TRUE(ctFont);
    const std::string text = "礼包名称非常非常长的一个礼包，领取后在游戏内的邮件中查收";
    auto setUp = [&](UILabel& label, float width) {
        label.setFrame({ 0, 0, width, 24 });
        label.setFont(font);
        label.setTextColor({ 1, 1, 1, 1 });
        label.setText(text);
    };
    UILabel label;
    for (float width : { 160.f, 90.f, 250.f, 160.f }) {
        SCOPED_TRACE(width);
        setUp(label, width);
        UILabel fresh;
        setUp(fresh, width);
        EXPECT_TRUE(draw(label, 260, 24) == draw(fresh, 260, 24));
        EXPECT_LE(label.shownLines(ctFont, { width, 24 }).front().typographicWidth(), width);
    }
}

// A label of several lines truncates its last line shown, whether the
// number of lines or the height ends it, and when only the next paragraph
// goes unseen; its other lines are drawn as laid out. Wrapping modes show
// the lines that fit without an ellipsis, and a text that fits has none.
TEST(UILabel, AMultiLineLabelTruncatesItsLastLine)
{
    const UIFont font = UIFont::systemFontOfSize(13);
    const auto ctFont = font.ctFont();
    ASSERT_TRUE(ctFont);
    const float lineHeight = ctFont->lineHeight();
    const std::string words = "领取礼包后请在游戏内的邮件中查收，礼包码在有效期内可以使用一次，过期作废";
    struct Row {
        const char* name;
        std::string text;
        int32_t lines;
        float height;
        NSLineBreakMode mode;
        size_t shown;
        Place lastPlace;
    };
    const Row rows[] = {
        { "two lines at most", words, 2, 100, NSLineBreakMode::ByTruncatingTail, 2, Place::End },
        { "two lines high", words, 0, 2.5f * lineHeight, NSLineBreakMode::ByTruncatingTail, 2, Place::End },
        { "head of the last line", words, 2, 100, NSLineBreakMode::ByTruncatingHead, 2, Place::Start },
        { "middle of the last line", words, 2, 100, NSLineBreakMode::ByTruncatingMiddle, 2, Place::Middle },
        { "a paragraph unseen", "第一行\n第二行\n第三行", 2, 100, NSLineBreakMode::ByTruncatingTail, 2, Place::End },
        { "word wrapping", words, 2, 100, NSLineBreakMode::ByWordWrapping, 2, Place::None },
        { "char wrapping", words, 0, 2.5f * lineHeight, NSLineBreakMode::ByCharWrapping, 2, Place::None },
        { "clipping", words, 2, 100, NSLineBreakMode::ByClipping, 2, Place::None },
        { "fits", "第一行\n第二行", 2, 100, NSLineBreakMode::ByTruncatingTail, 2, Place::None },
    };
    const float width = 120;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UILabel label({ 0, 0, width, row.height });
        label.setFont(font);
        label.setNumberOfLines(row.lines);
        label.setLineBreakMode(row.mode);
        label.setText(row.text);
        const std::span<const CTLine> shown = label.shownLines(ctFont, { width, row.height });
        ASSERT_EQ(row.shown, shown.size());
        const std::vector<CTLine>& laidOut = label.layoutLines(ctFont, width);
        for (size_t i = 0; i + 1 < shown.size(); ++i) {
            EXPECT_EQ(Place::None, ellipsisPlace(shown[i], *ctFont));
            EXPECT_EQ(laidOut[i].stringStart(), shown[i].stringStart());
            EXPECT_EQ(laidOut[i].typographicWidth(), shown[i].typographicWidth());
        }
        EXPECT_EQ(row.lastPlace, ellipsisPlace(shown.back(), *ctFont));
        EXPECT_LE(shown.back().typographicWidth(), width);
        EXPECT_EQ(laidOut[shown.size() - 1].stringStart(), shown.back().stringStart());
    }
}

// UIKit's default, in code and in layout files, is truncating the tail; the
// layout key "lineBreakMode" takes the words of the nib files.
TEST(UILabel, TruncatingTailIsTheDefaultAndTheLayoutKeySetsTheMode)
{
    EXPECT_EQ(NSLineBreakMode::ByTruncatingTail, UILabel().lineBreakMode());
    test::TempDir dir;
    struct Row {
        const char* word;
        NSLineBreakMode mode;
    };
    const Row rows[] = {
        { nullptr, NSLineBreakMode::ByTruncatingTail },
        { "wordWrap", NSLineBreakMode::ByWordWrapping },
        { "characterWrap", NSLineBreakMode::ByCharWrapping },
        { "clip", NSLineBreakMode::ByClipping },
        { "headTruncation", NSLineBreakMode::ByTruncatingHead },
        { "tailTruncation", NSLineBreakMode::ByTruncatingTail },
        { "middleTruncation", NSLineBreakMode::ByTruncatingMiddle },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word ? row.word : "none");
        const auto file = dir.path() / "Label.json";
        const std::string key = row.word ? std::string(R"(, "lineBreakMode": ")") + row.word + "\"" : "";
        test::writeFile(file, R"({ "views": [ { "class": "UILabel", "text": "礼包")" + key + " } ] }");
        auto layout = UILayout::loadNib(file, nullptr);
        ASSERT_TRUE(layout) << layout.status().message();
        auto* label = dynamic_cast<UILabel*>((*layout)->lastTopLevelView());
        ASSERT_TRUE(label);
        EXPECT_EQ(row.mode, label->lineBreakMode());
    }
    const auto file = dir.path() / "Bad.json";
    test::writeFile(file, R"({ "views": [ { "class": "UILabel", "lineBreakMode": "ellipsis" } ] })");
    auto bad = UILayout::loadNib(file, nullptr);
    ASSERT_FALSE(bad);
    EXPECT_NE(std::string::npos, bad.status().message().find("\"lineBreakMode\" \"ellipsis\" is not one of"))
        << bad.status().message();
}

// The label somewhere under `view`.
UILabel* labelUnder(UIView& view)
{
    for (UIView* subview : view.subviews()) {
        if (auto* label = dynamic_cast<UILabel*>(subview))
            return label;
        if (UILabel* label = labelUnder(*subview))
            return label;
    }
    return nullptr;
}

// A text field's and a text view's texts scroll: their labels show a long
// text without an ellipsis, the field's in one line, the view's in lines
// wrapped between words.
TEST(UILabel, TheTextInputsLabelsNeverTruncate)
{
    const std::string text = "每日登录领取元宝礼包，连续七天登录送坐骑，累计充值送限定称号";
    UITextField field({ 0, 0, 120, 30 });
    UITextView view({ 0, 0, 120, 40 });
    for (UITextInputView* input : { static_cast<UITextInputView*>(&field), static_cast<UITextInputView*>(&view) }) {
        SCOPED_TRACE(input == &field ? "field" : "view");
        input->setText(text);
        UILabel* label = labelUnder(*input);
        ASSERT_TRUE(label);
        const auto ctFont = label->font().ctFont();
        ASSERT_TRUE(ctFont);
        const CGRect box = label->bounds();
        const std::span<const CTLine> shown = label->shownLines(ctFont, { box.width, box.height });
        ASSERT_FALSE(shown.empty());
        for (const CTLine& line : shown)
            EXPECT_EQ(Place::None, ellipsisPlace(line, *ctFont));
        if (input == &field) {
            EXPECT_EQ(1u, shown.size());
        } else {
            EXPECT_GT(label->layoutLines(ctFont, box.width).size(), 1u);
        }
    }
}

} // namespace
} // namespace vorel
