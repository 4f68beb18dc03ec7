// Labels and image views of a view tree drawn into a frame of pixels: text
// in its colour only inside the label's frame, emoji in their own colours,
// backgrounds, hidden views, wrapped lines, alignment, images filling their
// frame, sizes that are refused, and labels redrawn from their kept layout: without allocating, as
// a label made anew draws, and again after each change. The program counts
// allocations with a replaced global operator new.
#include "platform/uikit/ViewTreeRenderer.h"
#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFontManager.h"
#include "platform/uikit/NSStringDrawing.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace vorel {
namespace {

using test::AllocationCounter;

struct Pixel {
    uint8_t r, g, b, a;
    bool operator==(const Pixel&) const = default;
};

// An opaque black frame, as the game's frame under the overlay.
class Frame {
public:
    Frame(int width, int height)
        : width(width)
        , height(height)
        , bytes(size_t(width) * size_t(height) * 4, 0)
    {
        for (size_t i = 3; i < bytes.size(); i += 4)
            bytes[i] = 255;
    }

    Pixel at(int x, int y) const
    {
        const uint8_t* p = &bytes[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return { p[0], p[1], p[2], p[3] };
    }

    void draw(UIView& root, float scale) { drawViewTree(root, scale, bytes, width, height); }

    // Pixels inside and outside [left, right) × [top, bottom) that `test` accepts.
    template <typename Test> std::pair<int, int> count(int left, int top, int right, int bottom, Test test) const
    {
        int inside = 0, outside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!test(at(x, y)))
                    continue;
                const bool in = x >= left && x < right && y >= top && y < bottom;
                (in ? inside : outside)++;
            }
        }
        return { inside, outside };
    }

    // Rows with any pixel that is not black.
    std::vector<bool> inkRows() const
    {
        std::vector<bool> rows(size_t(height), false);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                rows[size_t(y)] = rows[size_t(y)] || at(x, y) != Pixel { 0, 0, 0, 255 };
        }
        return rows;
    }

    // Columns with any pixel that is not black.
    int firstInkColumn() const
    {
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                if (at(x, y) != Pixel { 0, 0, 0, 255 })
                    return x;
            }
        }
        return -1;
    }

    int width;
    int height;
    std::vector<uint8_t> bytes;
};

bool isBlack(Pixel p)
{
    return p == Pixel { 0, 0, 0, 255 };
}

// The number of separate bands of rows with ink.
int bands(const std::vector<bool>& rows)
{
    int count = 0;
    for (size_t y = 0; y < rows.size(); ++y)
        count += rows[y] && (y == 0 || !rows[y - 1]);
    return count;
}

TEST(ViewTreeRenderer, TextInItsColourOnlyInsideTheLabelsFrame)
{
    // A label inside a container, its text longer than its frame is wide.
    UIView root({ 300, 400, 100, 60 });
    UIView container({ 5, 4, 90, 50 });
    UILabel label({ 10, 6, 60, 20 });
    root.addSubview(&container);
    container.addSubview(&label);
    label.setFont(UIFont::systemFontOfSize(14));
    label.setTextColor({ 0, 1, 0, 1 });
    // Clipped, not truncated: the text runs to the frame's edge.
    label.setLineBreakMode(NSLineBreakMode::ByClipping);
    label.setText("FPS: 60 / 60 Draw: 123456789");

    Frame frame(200, 120);
    frame.draw(root, 2);
    // (5 + 10, 4 + 6) points from the root, times 2.
    const auto green = frame.count(30, 20, 150, 60, [](Pixel p) { return p.g > 200 && p.r == 0 && p.b == 0; });
    EXPECT_GT(green.first, 200) << "text drawn";
    const auto changed = frame.count(30, 20, 150, 60, [](Pixel p) { return !isBlack(p); });
    EXPECT_EQ(0, changed.second) << "nothing outside the label's frame";
    const auto otherColours = frame.count(0, 0, 200, 120, [](Pixel p) { return p.r != 0 || p.b != 0 || p.a != 255; });
    EXPECT_EQ(0, otherColours.first) << "only shades of the text's colour";
    // The clipped text reaches the frame's right edge.
    const auto lastColumn = frame.count(149, 0, 150, 120, [](Pixel p) { return !isBlack(p); });
    EXPECT_GT(lastColumn.first, 0);
}

TEST(ViewTreeRenderer, EmojiDrawInTheirOwnColoursBesideTextInItsColour)
{
    // DejaVu Sans has an outline glyph for U+1F600 too; the emoji comes in colour all the same.
    const UIFont font { "DejaVu Sans", 20 };
    UILabel letter;
    letter.setFont(font);
    letter.setText("H");
    const int letterEnd = int(2 * letter.sizeThatFits({}).width);
    for (const float alpha : { 1.0f, 0.5f }) {
        SCOPED_TRACE(alpha);
        UIView root({ 0, 0, 100, 40 });
        UILabel label({ 0, 0, 100, 40 });
        root.addSubview(&label);
        label.setFont(font);
        label.setTextColor({ 1, 1, 1, alpha });
        label.setText("H\U0001F600");
        Frame frame(200, 80);
        frame.draw(root, 2);

        const auto grey = [](Pixel p) { return !isBlack(p) && p.r == p.g && p.g == p.b; };
        const auto notGrey = [&](Pixel p) { return !isBlack(p) && !grey(p); };
        EXPECT_GT(frame.count(0, 0, letterEnd, 80, grey).first, 50) << "the letter in the text's colour";
        EXPECT_EQ(0, frame.count(0, 0, letterEnd, 80, notGrey).first);
        // The face yellow, eyes and mouth dark brown: over black, faded by the text colour's alpha.
        const auto yellow = frame.count(letterEnd, 0, 200, 80,
            [&](Pixel p) { return p.r > 200 * alpha && p.r < 256 * alpha && p.g > 140 * alpha && p.b < 100 * alpha; });
        const auto brown = frame.count(letterEnd, 0, 200, 80,
            [&](Pixel p) { return p.r > 40 * alpha && p.r < 140 * alpha && p.r > p.g + 10 && p.g > p.b; });
        EXPECT_GT(yellow.first, 500) << "an emoji about 50 pixels wide";
        EXPECT_GT(brown.first, 20);
        EXPECT_EQ(0, yellow.second + brown.second) << "the emoji right of the letter";
    }
}

TEST(ViewTreeRenderer, BackgroundFillsTheFrameBlendedOverThePixels)
{
    UIView root({ 0, 0, 50, 50 });
    UILabel label({ 2.5f, 3, 10, 4 });
    root.addSubview(&label);
    label.setBackgroundColor({ 1, 0, 0, 0.5f });

    Frame frame(100, 100);
    frame.draw(root, 2);
    const auto half = frame.count(5, 6, 25, 14, [](Pixel p) { return p == Pixel { 128, 0, 0, 255 }; });
    EXPECT_EQ(20 * 8, half.first);
    EXPECT_EQ(0, half.second);
    EXPECT_EQ(0, frame.count(5, 6, 25, 14, [](Pixel p) { return !isBlack(p); }).second);

    // Over a transparent frame the alpha adds up too.
    Frame clear(100, 100);
    std::fill(clear.bytes.begin(), clear.bytes.end(), 0);
    clear.draw(root, 2);
    EXPECT_EQ((Pixel { 128, 0, 0, 128 }), clear.at(5, 6));
    EXPECT_EQ((Pixel { 0, 0, 0, 0 }), clear.at(4, 6));
}

TEST(ViewTreeRenderer, HiddenLabelsAndHiddenSuperviewsDrawNothing)
{
    struct Row {
        const char* name;
        bool hideLabel;
        bool hideContainer;
        bool drawn;
    };
    const Row rows[] = {
        { "visible", false, false, true },
        { "hidden label", true, false, false },
        { "hidden superview", false, true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UIView root({ 0, 0, 40, 40 });
        UIView container({ 0, 0, 40, 40 });
        UILabel label({ 0, 0, 40, 20 });
        root.addSubview(&container);
        container.addSubview(&label);
        label.setBackgroundColor({ 0, 0, 1, 1 });
        label.setTextColor({ 1, 1, 1, 1 });
        label.setText("60");
        label.setHidden(row.hideLabel);
        container.setHidden(row.hideContainer);
        Frame frame(40, 40);
        frame.draw(root, 1);
        EXPECT_EQ(row.drawn, frame.count(0, 0, 40, 40, [](Pixel p) { return !isBlack(p); }).first > 0);
    }
}

TEST(ViewTreeRenderer, WrappingPutsTheSecondLineBelowTheFirst)
{
    const UIFont font = UIFont::systemFontOfSize(12);
    UILabel word;
    word.setFont(font);
    word.setText("warning");
    const float wordWidth = word.sizeThatFits({}).width;

    struct Row {
        int32_t lines;
        int bands;
    };
    for (const Row& row : { Row { 0, 2 }, Row { 1, 1 }, Row { 2, 2 } }) {
        SCOPED_TRACE(row.lines);
        UIView root({ 0, 0, 100, 60 });
        UILabel label({ 0, 0, wordWidth + 10, 50 });
        root.addSubview(&label);
        label.setFont(font);
        label.setTextColor({ 1, 1, 1, 1 });
        label.setNumberOfLines(row.lines);
        label.setText("warning warning");
        Frame frame(100, 60);
        frame.draw(root, 1);
        const std::vector<bool> rows = frame.inkRows();
        EXPECT_EQ(row.bands, bands(rows));
        // The block is centred: as much room above the first ink as below the last.
        const auto first = std::find(rows.begin(), rows.end(), true) - rows.begin();
        const auto last = rows.rend() - std::find(rows.rbegin(), rows.rend(), true);
        EXPECT_NEAR(double(first), double(50 - last), 6.0);
    }
}

TEST(ViewTreeRenderer, TextMeasuredToFitStaysOnOneLineAtEveryScale)
{
    const char* text = "Network Error: http://127.0.0.1/image.png Response Code: 404";
    const UIFont font = UIFont::systemFontOfSize(11);
    const CGRect measured = boundingRectWithSize(text, { 1000, 480 }, font);
    ASSERT_LT(measured.width, 400);
    ASSERT_LT(measured.height, 1.5f * font.ctFont()->lineHeight()) << "one line";
    for (float scale : { 1.0f, 1.5f, 2.0f, 2.75f, 3.0f }) {
        SCOPED_TRACE(scale);
        UIView root({ 0, 0, 400, 40 });
        UILabel label({ 0, 0, measured.width, 40 });
        root.addSubview(&label);
        label.setFont(font);
        label.setTextColor({ 1, 1, 1, 1 });
        label.setNumberOfLines(0);
        label.setText(text);
        Frame frame(int(400 * scale), int(40 * scale));
        frame.draw(root, scale);
        EXPECT_EQ(1, bands(frame.inkRows()));
    }
}

TEST(ViewTreeRenderer, AlignmentMovesTheTextAcrossTheFrame)
{
    std::vector<int> columns;
    for (NSTextAlignment alignment : { NSTextAlignment::Left, NSTextAlignment::Center, NSTextAlignment::Right }) {
        UIView root({ 0, 0, 100, 20 });
        UILabel label({ 0, 0, 100, 20 });
        root.addSubview(&label);
        label.setTextColor({ 1, 1, 1, 1 });
        label.setFont(UIFont::systemFontOfSize(12));
        label.setTextAlignment(alignment);
        label.setText("FPS");
        Frame frame(100, 20);
        frame.draw(root, 1);
        columns.push_back(frame.firstInkColumn());
    }
    // The ink starts within a pixel or two (the glyph's side bearing) of the line's start.
    UILabel measure;
    measure.setFont(UIFont::systemFontOfSize(12));
    measure.setText("FPS");
    const float textWidth = measure.sizeThatFits({}).width;
    ASSERT_EQ(3u, columns.size());
    EXPECT_NEAR(1, columns[0], 1.5);
    EXPECT_NEAR((100 - textWidth) / 2 + 1, columns[1], 1.5);
    EXPECT_NEAR(100 - textWidth + 1, columns[2], 1.5);
}

TEST(ViewTreeRenderer, RefusesSizesThatDoNotFitTheBuffer)
{
    UIView root({ 0, 0, 10, 10 });
    UILabel label({ 0, 0, 10, 10 });
    root.addSubview(&label);
    label.setBackgroundColor({ 1, 1, 1, 1 });
    struct Row {
        const char* name;
        int width;
        int height;
        float scale;
    };
    const Row rows[] = {
        { "buffer too small", 11, 10, 1 },
        { "zero width", 0, 10, 1 },
        { "negative height", 10, -1, 1 },
        { "overflowing size", 1 << 30, 1 << 30, 1 },
        { "zero scale", 10, 10, 0 },
        { "NaN scale", 10, 10, std::numeric_limits<float>::quiet_NaN() },
        { "infinite scale", 10, 10, std::numeric_limits<float>::infinity() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes(10 * 10 * 4, 0);
        drawViewTree(root, row.scale, bytes, row.width, row.height);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
    }
    // A frame far outside the pixels, or of NaN, draws nothing either.
    for (CGRect far : { CGRect { 1e9f, 0, 10, 10 }, CGRect { -1e9f, -1e9f, 5, 5 },
             CGRect { std::numeric_limits<float>::quiet_NaN(), 0, 10, 10 } }) {
        label.setFrame(far);
        label.setText("60");
        std::vector<uint8_t> bytes(10 * 10 * 4, 0);
        drawViewTree(root, 1, bytes, 10, 10);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
    }
}

// A label drawn again with nothing changed reuses its layout and the glyphs
// its faces keep: the second draw allocates nothing, even after its text is
// set again to what it shows, and its pixels are those of the first.
TEST(ViewTreeRenderer, RedrawingAnUnchangedLabelAllocatesNothingAndDrawsTheSame)
{
    AttributedText log;
    log.append("Network Error: 404\n", { 1, 0.5f, 0, 1 });
    log.append("loaded 12 images\n", { 1, 1, 1, 1 });
    struct Row {
        const char* name;
        std::function<void(UILabel&)> setUp;
        float scale;
    };
    const Row rows[] = {
        { "the FPS board's rates",
            [](UILabel& label) {
                label.setNumberOfLines(2);
                label.setText("FPS: 60 / 60\nDraw: 100");
            },
            1 },
        { "coloured lines wrapped at the width",
            [&](UILabel& label) {
                label.setNumberOfLines(0);
                label.setAttributedText(log);
            },
            1 },
        { "CJK from a fallback face, centred",
            [](UILabel& label) {
                label.setTextAlignment(NSTextAlignment::Center);
                label.setText("加载中 60%");
            },
            1 },
        { "right-aligned at two pixels a point",
            [](UILabel& label) {
                label.setTextAlignment(NSTextAlignment::Right);
                label.setText("v1.2.3 build 4567");
            },
            2 },
        { "a long name truncated at its tail and its last line",
            [](UILabel& label) {
                label.setNumberOfLines(2);
                label.setText("礼包名称非常非常长的一个礼包，领取后在游戏内的邮件中查收，有效期内可用");
            },
            1 },
        { "a family name too long to be stored inline",
            [](UILabel& label) {
                label.setFont({ "A Family Nobody Has Installed", 13, true });
                label.setText("Draw: 250");
            },
            1.5f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UIView root({ 0, 0, 160, 60 });
        UILabel label({ 4, 4, 120, 50 });
        root.addSubview(&label);
        label.setFont(UIFont::systemFontOfSize(12));
        label.setBackgroundColor({ 0, 1, 0, 0.25f });
        label.setTextColor({ 1, 1, 1, 1 });
        row.setUp(label);
        const int width = int(160 * row.scale);
        const int height = int(60 * row.scale);
        Frame first(width, height);
        first.draw(root, row.scale);
        ASSERT_GT(first.count(0, 0, width, height, [](Pixel p) { return p.r > 128; }).first, 10) << "text drawn";

        Frame again(width, height);
        AttributedText same = label.attributedText();
        AllocationCounter allocations;
        label.setAttributedText(std::move(same));
        again.draw(root, row.scale);
        allocations.stop();
        EXPECT_EQ(0u, allocations.count()) << "the first allocations from:\n" << allocations.traces();
        EXPECT_TRUE(again.bytes == first.bytes) << "the redraw differs from the first draw";
    }
}

// After each change a label is laid out again: drawn once before the change
// and once after, it shows what a label made with the change from the start
// shows (a kept layout that outlived its change would show the old text, font
// or wrapping). The font manager dropping its fonts changes nothing seen: the
// label lays out again in the font made anew, and its kept lines keep the
// dropped font's faces alive until then.
TEST(ViewTreeRenderer, AChangedLabelDrawsAsALabelMadeWithTheChange)
{
    auto setUp = [](UILabel& label) {
        label.setFrame({ 4, 4, 60, 50 });
        label.setFont(UIFont::systemFontOfSize(12));
        label.setTextColor({ 1, 1, 1, 1 });
        label.setNumberOfLines(0);
        label.setText("FPS 60 Draw 12 Log 3");
    };
    struct Row {
        const char* name;
        std::function<void(UILabel&)> change;
        float scale;
        bool looksDifferent;
    };
    const Row rows[] = {
        { "new text", [](UILabel& label) { label.setText("FPS 30 Draw 99 Log 3"); }, 1, true },
        { "coloured runs",
            [](UILabel& label) {
                AttributedText text;
                text.append("FPS 60 ", { 1, 1, 0, 1 });
                text.append("Draw 12 Log 3", { 1, 0.5f, 0, 1 });
                label.setAttributedText(text);
            },
            1, true },
        { "text colour",
            [](UILabel& label) {
                label.setTextColor({ 1, 0.5f, 0, 1 });
            },
            1, true },
        { "larger font", [](UILabel& label) { label.setFont(UIFont::systemFontOfSize(15)); }, 1, true },
        { "bold font", [](UILabel& label) { label.setFont(UIFont::boldSystemFontOfSize(12)); }, 1, true },
        { "one line at most", [](UILabel& label) { label.setNumberOfLines(1); }, 1, true },
        { "two lines at most", [](UILabel& label) { label.setNumberOfLines(2); }, 1, true },
        { "wide enough for one line",
            [](UILabel& label) {
                label.setFrame({ 4, 4, 200, 50 });
            },
            1, true },
        { "moved",
            [](UILabel& label) {
                label.setFrame({ 20, 10, 60, 50 });
            },
            1, true },
        { "centred", [](UILabel& label) { label.setTextAlignment(NSTextAlignment::Center); }, 1, true },
        { "one line truncated at its head",
            [](UILabel& label) {
                label.setNumberOfLines(1);
                label.setLineBreakMode(NSLineBreakMode::ByTruncatingHead);
            },
            1, true },
        { "wrapped between characters", [](UILabel& label) { label.setLineBreakMode(NSLineBreakMode::ByCharWrapping); },
            1, true },
        { "drawn at twice the scale", [](UILabel&) {}, 2, true },
        { "the font manager dropped its fonts",
            [](UILabel&) {
                for (int size = 0; size < 100; ++size)
                    CTFontManager::shared().createFont(CTFontManager::systemFontFamily, 30.5f + float(size));
            },
            1, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UIView root({ 0, 0, 160, 60 });
        UILabel label;
        root.addSubview(&label);
        setUp(label);
        Frame before(320, 120);
        before.draw(root, 1);
        row.change(label);
        Frame after(320, 120);
        after.draw(root, row.scale);

        UIView freshRoot({ 0, 0, 160, 60 });
        UILabel fresh;
        freshRoot.addSubview(&fresh);
        setUp(fresh);
        row.change(fresh);
        Frame expected(320, 120);
        expected.draw(freshRoot, row.scale);
        EXPECT_TRUE(after.bytes == expected.bytes) << "the changed label differs from one made with the change";
        EXPECT_EQ(row.looksDifferent, after.bytes != before.bytes);
    }
}

// A tree drawn on its own inside a window (as the game's root view is) is
// drawn anew where its views change or come: it shows what the same tree
// made with the changes from the start shows.
TEST(ViewTreeRenderer, ATreeInsideAWindowIsDrawnAnewWhereItChanged)
{
    struct Tree {
        UIView root { CGRect { 0, 10, 160, 60 } };
        UILabel label { CGRect { 4, 4, 120, 40 } };
        UIImageView picture { CGRect { 130, 0, 20, 20 }, UIImage::imageWithColor({ 1, 0, 0, 1 }) };

        Tree()
        {
            label.setFont(UIFont::systemFontOfSize(14));
            label.setTextColor({ 1, 1, 1, 1 });
            label.setText("FPS 60");
            root.addSubview(&label);
        }
        void change()
        {
            label.setText("FPS 30");
            root.addSubview(&picture);
        }
    };
    UIWindow window({ 0, 0, 200, 80 });
    Tree inWindow;
    window.addSubview(&inWindow.root);
    Frame before(160, 60);
    before.draw(inWindow.root, 1);
    inWindow.change();
    Frame after(160, 60);
    after.draw(inWindow.root, 1);

    Tree alone;
    alone.change();
    Frame expected(160, 60);
    expected.draw(alone.root, 1);
    EXPECT_TRUE(after.bytes == expected.bytes) << "the tree in the window differs from one made with the change";
    EXPECT_TRUE(after.bytes != before.bytes);
    EXPECT_EQ((Pixel { 255, 0, 0, 255 }), after.at(140, 10)) << "the picture that came";
}

// An image view in aspect fill (as the loading picture is) covers its frame
// with its image, proportions kept and centred: a 4 x 2 image in an 8 x 8
// frame shows its middle half, scaled four times (smoothly: each pixel shows
// mostly the column it lies in), and nothing outside the frame.
TEST(ViewTreeRenderer, ImageViewsFillTheirFrameKeepingTheImageProportions)
{
    // Columns: red, green, blue, transparent; both rows alike.
    std::vector<uint8_t> rgba;
    for (int row = 0; row < 2; ++row) {
        for (std::array<uint8_t, 4> pixel :
            { std::array<uint8_t, 4> { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 255, 255, 255, 0 } })
            rgba.insert(rgba.end(), pixel.begin(), pixel.end());
    }
    UIView root({ 0, 0, 10, 8 });
    UIImageView view({ 1, 0, 8, 8 }, std::make_shared<const UIImage>(4, 2, rgba), UIViewContentMode::ScaleAspectFill);
    root.addSubview(&view);
    Frame frame(10, 8);
    frame.draw(root, 1);
    struct {
        int x;
        Pixel expected;
    } cases[] = {
        { 0, { 0, 0, 0, 255 } }, // outside the view
        { 1, { 0, 255, 0, 255 } }, // the green column, its left half cut off
        { 4, { 0, 255, 0, 255 } }, { 5, { 0, 0, 255, 255 } },
        { 8, { 0, 0, 255, 255 } }, // the blue column, its right half cut off
        { 9, { 0, 0, 0, 255 } }, // outside again
    };
    // The channel that is strongest, or -1 for black.
    const auto dominant = [](Pixel p) {
        if (std::max({ p.r, p.g, p.b }) < 64)
            return -1;
        return p.r >= p.g && p.r >= p.b ? 0 : p.g >= p.b ? 1 : 2;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        for (int y : { 0, 7 }) {
            const Pixel p = frame.at(c.x, y);
            EXPECT_EQ(dominant(c.expected), dominant(p)) << int(p.r) << ", " << int(p.g) << ", " << int(p.b);
            EXPECT_EQ(255, p.a);
            if (dominant(c.expected) < 0) {
                EXPECT_EQ(c.expected, p) << "untouched outside the view";
            }
        }
    }
    UIImageView empty({ 0, 0, 10, 8 }, nullptr);
    Frame untouched(10, 8);
    untouched.draw(empty, 1);
    EXPECT_EQ(untouched.at(5, 5), (Pixel { 0, 0, 0, 255 })) << "no image, nothing drawn";
}

} // namespace
} // namespace vorel
