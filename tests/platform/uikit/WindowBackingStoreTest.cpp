// Windows drawn into their backing stores on Cairo, against expected pixels:
// a bordered, rounded, clipped, half-transparent card; a button in each
// state; transforms; the store redrawing only what changed, and nothing
// left behind where views that paint past their bounds were.
#include "platform/uikit/NSStringDrawing.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace vorel {
namespace {

// Premultiplied, as the store keeps it.
struct Pixel {
    // Each channel runs from 0 to 255 with the colour already multiplied by alpha, so red at half
    // alpha is { 128, 0, 0, 128 }, not { 255, 0, 0, 128 }. Plain ints let `near` subtract two
    // channels and get a negative result.
    int r, g, b, a;
};

// Takes device pixels, not points: at scale 2 the point (55, 45) is read at (110, 90). Nothing is
// checked against the store's size, so x and y must lie within its width and height.
Pixel pixelAt(const UIWindowBackingStore& store, int x, int y)
{
    // Rows are stepped by the stride in bytes, which may be larger than four times the width.
    // Within a pixel the bytes lie blue, green, red, alpha, hence the swapped indices in the
    // return.
    const uint8_t* p = store.pixels() + size_t(y) * size_t(store.stride()) + size_t(x) * 4;
    return { p[2], p[1], p[0], p[3] };
}

bool near(Pixel actual, Pixel expected, int tolerance = 3)
{
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
        && std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

std::string describe(Pixel p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", "
        + std::to_string(p.a) + ")";
}

TEST(WindowBackingStore, DrawsABorderedRoundedClippedHalfTransparentCard)
{
    UIWindow window({ 0, 0, 100, 100 });
    // At scale 1 points and pixels coincide, so the card covers x 10 to 70 and y 10 to 50 of the
    // store.
    UIView card({ 10, 10, 60, 40 });
    card.setBackgroundColor({ 1, 0, 0, 1 });
    card.setAlpha(0.5f);
    CALayerStyle style;
    style.borderWidth = 2;
    style.borderColor = { 0, 0, 1, 1 };
    style.cornerRadius = 10;
    style.masksToBounds = true;
    card.setLayer(style);
    // Reaches past the card's right and bottom edges: cut there.
    UIView inner({ 30, 20, 60, 60 });
    // In window coordinates the inner view starts at (10 + 30, 10 + 20) = (40, 30) and would run
    // to (100, 90). The points (80, 40) and (50, 60) checked below are inside that box but outside
    // the card, so they stay empty only if masksToBounds cuts them.
    inner.setBackgroundColor({ 0, 1, 0, 1 });
    window.addSubview(&card);
    card.addSubview(&inner);

    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    // The first update of a store draws the whole window, so the band it returns spans the store
    // and not just the card.
    const PixelBand band = store.update(window, 1);
    ASSERT_EQ(100, store.width());
    ASSERT_EQ(100, store.height());
    EXPECT_EQ(0, band.left);
    EXPECT_EQ(100, band.bottom);

    // Alpha 0.5 applies to the card with its border and subview, so each full channel comes out as
    // 128. The pixel (10, 10) is about 13 pixels from the corner's centre at (20, 20), beyond the
    // radius of 10, and x = 11 falls in the border's two columns, 10 and 11.
    struct {
        int x, y;
        Pixel expected;
        const char* what;
    } rows[] = {
        { 20, 20, { 128, 0, 0, 128 }, "the card's background at half alpha" },
        { 10, 10, { 0, 0, 0, 0 }, "the rounded corner left out" },
        { 11, 30, { 0, 0, 128, 128 }, "the border along the left edge" },
        { 50, 40, { 0, 128, 0, 128 }, "the inner view inside the card" },
        { 80, 40, { 0, 0, 0, 0 }, "the inner view cut at the card's edge" },
        { 50, 60, { 0, 0, 0, 0 }, "the inner view cut at the card's bottom" },
        { 90, 90, { 0, 0, 0, 0 }, "nothing outside the card" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Pixel actual = pixelAt(store, row.x, row.y);
        EXPECT_TRUE(near(actual, row.expected)) << describe(actual);
    }
}

TEST(WindowBackingStore, DrawsAButtonByItsState)
{
    UIWindow window({ 0, 0, 40, 40 });
    UIButton button({ 0, 0, 40, 40 });
    window.addSubview(&button);
    button.setBackgroundImageForState(UIImage::imageWithColor({ 1, 0, 0, 1 }), UIControlStateNormal);
    button.setBackgroundImageForState(UIImage::imageWithColor({ 0, 0, 1, 1 }), UIControlStateHighlighted);
    button.setBackgroundImageForState(UIImage::imageWithColor({ 0.5f, 0.5f, 0.5f, 1 }), UIControlStateDisabled);
    button.setBackgroundImageForState(UIImage::imageWithColor({ 0, 1, 0, 1 }), UIControlStateSelected);
    // No image is registered for highlighted and selected together. The last row pins down which
    // of the two single-state images is then taken.
    struct {
        bool enabled, highlighted, selected;
        Pixel expected;
        const char* what;
    } rows[] = {
        { true, false, false, { 255, 0, 0, 255 }, "normal" },
        { true, true, false, { 0, 0, 255, 255 }, "highlighted" },
        { false, false, false, { 128, 128, 128, 255 }, "disabled" },
        { true, false, true, { 0, 255, 0, 255 }, "selected" },
        { true, true, true, { 0, 0, 255, 255 }, "highlighted and selected: highlighted" },
    };
    // One button serves all the rows, so every row sets all three flags; a flag left over from the
    // row before would otherwise pick the wrong image.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        button.setEnabled(row.enabled);
        button.setSelected(row.selected);
        button.setHighlighted(row.highlighted);
        // The store holds the last drawing until it is updated, so this has to come between the
        // state change and the read.
        UIWindowBackingStore::of(window).update(window, 1);
        EXPECT_TRUE(near(pixelAt(UIWindowBackingStore::of(window), 20, 20), row.expected))
            << describe(pixelAt(UIWindowBackingStore::of(window), 20, 20));
    }
}

TEST(WindowBackingStore, DrawsTitlesAndPlaceholdersAndSecureTextAsBullets)
{
    UIWindow window({ 0, 0, 200, 40 });
    UITextField field({ 0, 0, 200, 40 });
    window.addSubview(&field);
    field.setPlaceholder("手机号");
    UIWindowBackingStore::of(window).update(window, 1);
    // Counts pixels with any alpha over the whole 200 × 40 store. It reads the store as it stands
    // at the call, so an update must come before each use.
    auto inked = [&] {
        int count = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x)
                count += pixelAt(UIWindowBackingStore::of(window), x, y).a > 0;
        }
        return count;
    };
    const int placeholder = inked();
    // A loose lower bound, since the exact count depends on the font that draws the glyphs.
    EXPECT_GT(placeholder, 20) << "the placeholder is drawn";
    field.setSecureTextEntry(true);
    field.insertText("secret");
    UIWindowBackingStore::of(window).update(window, 1);
    // Ink alone cannot tell bullets from letters, which is why the label's text is looked up next.
    EXPECT_GT(inked(), 0);
    // What the field draws is its label: bullets, never the text.
    UILabel* shown = nullptr;
    // Looks exactly two levels down, at the subviews of the field's subviews, and keeps the first
    // label it meets. Nesting the label deeper or shallower would leave `shown` null.
    for (UIView* area : field.subviews()) {
        for (UIView* inside : area->subviews())
            shown = shown ? shown : dynamic_cast<UILabel*>(inside);
    }
    // Stops the test here if no label was found, before the pointer is dereferenced.
    ASSERT_TRUE(shown);
    // Six bullets, one for each letter of "secret".
    EXPECT_EQ("\u2022\u2022\u2022\u2022\u2022\u2022", shown->text());
}

TEST(WindowBackingStore, RedrawsOnlyWhatChanged)
{
    UIWindow window({ 0, 0, 100, 80 });
    UIView a({ 0, 0, 20, 20 });
    UIView b({ 50, 40, 10, 10 });
    window.addSubview(&a);
    window.addSubview(&b);
    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    const PixelBand first = store.update(window, 2);
    // The band is in pixels: 100 × 80 points at scale 2 give 200 × 160.
    EXPECT_EQ(200, first.right);
    EXPECT_EQ(160, first.bottom);
    EXPECT_TRUE(store.update(window, 2).isEmpty()) << "an unchanged window redraws nothing";

    // The view's box of x 50 to 60 and y 40 to 50 doubles to x 100 to 120 and y 80 to 100. The
    // band must be just that, without the untouched view at the top left.
    b.setBackgroundColor({ 0, 0, 1, 1 });
    const PixelBand band = store.update(window, 2);
    EXPECT_EQ(100, band.left);
    EXPECT_EQ(80, band.top);
    EXPECT_EQ(120, band.right);
    EXPECT_EQ(100, band.bottom);
    EXPECT_TRUE(near(pixelAt(store, 110, 90), { 0, 0, 255, 255 }));

    // A move redraws where the view was and where it is.
    b.setFrame({ 70, 40, 10, 10 });
    // The old place spans x 100 to 120 and the new one 140 to 160. A band is a single rectangle,
    // so it covers both and the gap between them: 100 to 160.
    const PixelBand moved = store.update(window, 2);
    EXPECT_EQ(100, moved.left);
    EXPECT_EQ(160, moved.right);
    EXPECT_TRUE(near(pixelAt(store, 110, 90), { 0, 0, 0, 0 })) << "the old place is cleared";
    EXPECT_TRUE(near(pixelAt(store, 150, 90), { 0, 0, 255, 255 }));

    // A new scale draws everything.
    const PixelBand rescaled = store.update(window, 1);
    // The window itself has not changed, but the store is now 100 × 80 pixels and nothing drawn at
    // the old scale can be kept.
    EXPECT_EQ(100, rescaled.right);
    EXPECT_EQ(80, rescaled.bottom);
}

// The box of the drawn pixels, which is all the host composites: it follows
// views that come, move and go.
TEST(WindowBackingStore, KeepsTheBoxOfItsDrawnPixels)
{
    UIWindow window({ 0, 0, 100, 80 });
    UIView a({ 10, 20, 10, 10 });
    UIView b({ 60, 50, 20, 10 });
    window.addSubview(&a);
    window.addSubview(&b);
    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    store.update(window, 2);
    EXPECT_TRUE(store.drawnArea().isEmpty()) << "views without a background draw nothing";

    a.setBackgroundColor({ 1, 0, 0, 1 });
    // Half-transparent pixels count as drawn, so this view belongs to the box as much as the
    // opaque one.
    b.setBackgroundColor({ 0, 1, 0, 0.5f });
    store.update(window, 2);
    // Boxes in pixels, each the union of what is visible after the change of the same index. At
    // first x 10 to 20 and x 60 to 80 double to 20 to 40 and 120 to 160, giving 20 to 160. With
    // the first view hidden, the second one's 120 to 160 remains.
    struct {
        int left, top, right, bottom;
    } expected[] = { { 20, 40, 160, 120 }, { 80, 40, 160, 120 }, { 120, 100, 160, 120 }, { 0, 0, 0, 0 } };
    // Paired by index with `expected`, so the two arrays must keep the same length. The changes
    // add up, each starting from the state the previous one left; the first does nothing and
    // checks that an update without changes keeps the box.
    const std::function<void()> changes[] = {
        [] {},
        [&] {
            a.setFrame({ 40, 20, 10, 10 });
        },
        [&] { a.setHidden(true); },
        [&] { b.removeFromSuperview(); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        store.update(window, 2);
        const PixelBand area = store.drawnArea();
        EXPECT_EQ(expected[i].left, area.left);
        EXPECT_EQ(expected[i].top, area.top);
        EXPECT_EQ(expected[i].right, area.right);
        EXPECT_EQ(expected[i].bottom, area.bottom);
    }
}

TEST(WindowBackingStore, AppliesTransformsAboutTheCentre)
{
    UIWindow window({ 0, 0, 40, 40 });
    UIView view({ 0, 0, 40, 40 });
    view.setBackgroundColor({ 1, 1, 1, 1 });
    // Halving 40 × 40 about its centre (20, 20) leaves x and y from 10 to 30, so 11 is inside and
    // 5 and 31 are outside. Scaling about the origin would cover 0 to 20 instead and paint (5, 5).
    view.setTransform(CGAffineTransform::makeScale(0.5f, 0.5f));
    window.addSubview(&view);
    UIWindowBackingStore::of(window).update(window, 1);
    EXPECT_TRUE(near(pixelAt(UIWindowBackingStore::of(window), 5, 5), { 0, 0, 0, 0 }));
    EXPECT_TRUE(near(pixelAt(UIWindowBackingStore::of(window), 20, 20), { 255, 255, 255, 255 }));
    EXPECT_TRUE(near(pixelAt(UIWindowBackingStore::of(window), 11, 11), { 255, 255, 255, 255 }));
    EXPECT_TRUE(near(pixelAt(UIWindowBackingStore::of(window), 31, 31), { 0, 0, 0, 0 }));
}

// The box of the pixels `accepts` takes; empty (right < left) when none.
struct InkBox {
    // The starting values are inside out: any real pixel is below 1 << 20 and above -1, so the
    // first one taken sets all four sides. Right and bottom are the last pixels taken, not one
    // past them.
    int left { 1 << 20 }, top { 1 << 20 }, right { -1 }, bottom { -1 };
    // The + 1 is there because both ends are included. An empty box gives a large negative height,
    // so a check for a minimum height fails on it.
    int height() const { return bottom - top + 1; }
};

// `accepts` is called with each pixel of the store and returns whether it counts. Telling runs
// apart by colour gives each its own box without knowing the layout of the text.
template <typename Accepts> InkBox inkOf(const UIWindowBackingStore& store, Accepts accepts)
{
    InkBox box;
    for (int y = 0; y < store.height(); ++y) {
        for (int x = 0; x < store.width(); ++x) {
            if (!accepts(pixelAt(store, x, y)))
                continue;
            box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y) };
        }
    }
    return box;
}

TEST(WindowBackingStore, AttributedRunsDrawInTheirOwnFontsAndStruckThrough)
{
    UIWindow window({ 0, 0, 240, 60 });
    UILabel label({ 0, 0, 240, 60 });
    label.setFont(UIFont::systemFontOfSize(17));
    window.addSubview(&label);
    AttributedText text;
    text.append("HH", { 1, 0, 0, 1 }, false, UIFont::systemFontOfSize(10));
    text.append("HH", { 0, 1, 0, 1 }, false, UIFont::boldSystemFontOfSize(30));
    // The one run with the flag set to true is the one expected to be struck through. It is given
    // no font of its own, unlike the two before it.
    text.append("1 1 1", { 0, 0, 1, 1 }, true);
    label.setAttributedText(text);
    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    store.update(window, 1);

    // The thresholds take solid red and leave out faint antialiased edges, so the box may be
    // slightly tighter than the glyphs.
    const InkBox small = inkOf(store, [](Pixel p) { return p.r > 128 && p.g < 64; });
    const InkBox large = inkOf(store, [](Pixel p) { return p.g > 128 && p.r < 64; });
    ASSERT_GT(small.height(), 4) << "the 10-point run is drawn";
    // The font sizes differ by a factor of three; asking for more than two leaves room for edges
    // lost to the thresholds and for the bold face.
    EXPECT_GT(large.height(), 2 * small.height()) << "the 30-point run is three times as tall";
    EXPECT_GT(large.left, small.right) << "and follows it";

    // The struck run: some row is inked all the way from its first "1" to its
    // last, across the spaces between them.
    const InkBox struck = inkOf(store, [](Pixel p) { return p.b > 40 && p.r < 64 && p.g < 64; });
    // Also guards the scan below: in a box one or two pixels wide the inner loop would not run at
    // all, and `crossed` would stay true without a line.
    ASSERT_GT(struck.right - struck.left, 20);
    bool crossed = false;
    // Each row starts out as crossed and loses that at its first pixel without ink. The outer loop
    // ends at the first row that keeps it. The box's end columns are skipped, as they may be only
    // partly covered.
    for (int y = struck.top; y <= struck.bottom && !crossed; ++y) {
        crossed = true;
        for (int x = struck.left + 1; x < struck.right && crossed; ++x)
            crossed = pixelAt(store, x, y).b > 40;
    }
    EXPECT_TRUE(crossed) << "a line runs through the struck run";

    // Measured in the runs' fonts too.
    UILabel plain;
    plain.setFont(UIFont::systemFontOfSize(17));
    // The same characters, all at 17 points. The attributed label must measure taller because of
    // its 30-point run; the 1000-point limits keep wrapping out of the comparison.
    plain.setText("HHHH1 1 1");
    EXPECT_GT(label.sizeThatFits({ 1000, 1000 }).height, plain.sizeThatFits({ 1000, 1000 }).height);
}

TEST(WindowBackingStore, ShadowsAreTheShapeBlurredByTheirRadius)
{
    UIWindow window({ 0, 0, 100, 60 });
    UIView view({ 10, 10, 30, 30 });
    view.setBackgroundColor({ 1, 1, 1, 1 });
    CALayerStyle style;
    style.shadowColor = { 1, 0, 0, 1 };
    style.shadowOpacity = 0.8f;
    style.shadowRadius = 6;
    // Moves the shadow clear of the 30-point view, so that its pixels can be read without the view
    // painted over them.
    style.shadowOffset = { 40, 0 };
    view.setLayer(style);
    window.addSubview(&view);
    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    store.update(window, 2);
    // The shadow's box is x 50 to 80, y 10 to 40 in points: 100 to 160, 20 to 80 in pixels.
    const Pixel middle = pixelAt(store, 130, 50);
    // Opacity 0.8 gives 0.8 × 255 = 204, in alpha and in the premultiplied red alike.
    EXPECT_TRUE(near(middle, { 204, 0, 0, 204 })) << "the shadow's opacity inside: " << describe(middle);
    // Across the right edge the shadow fades over the radius, not in a step.
    int previous = 256;
    // The radius of 6 points is 12 pixels, so the fade around the edge at 160 runs from 148 to
    // 172. The samples stay within it, where every step has to be strictly fainter; starting
    // `previous` at 256 lets the first one pass.
    for (int x = 150; x <= 166; x += 2) {
        const Pixel p = pixelAt(store, x, 50);
        EXPECT_LT(p.a, previous) << "at " << x;
        EXPECT_EQ(0, p.g) << "in the shadow's colour";
        previous = p.a;
    }
    // Half of the full 204, with a wide tolerance because the exact curve of the blur is not what
    // is being tested.
    EXPECT_NEAR(102, pixelAt(store, 160, 50).a, 20) << "half at the edge";
    EXPECT_EQ(0, pixelAt(store, 173, 50).a) << "nothing past the radius";
    EXPECT_TRUE(near(pixelAt(store, 30, 30), { 255, 255, 255, 255 })) << "the view over its own shadow";

    // Moving the view redraws the shadow at its new place and clears the old.
    view.setFrame({ 10, 20, 30, 30 });
    store.update(window, 2);
    EXPECT_EQ(0, pixelAt(store, 130, 25).a);
    EXPECT_TRUE(near(pixelAt(store, 130, 70), { 204, 0, 0, 204 }));
}

// Where `store`, redrawn change by change, differs from a drawing of the whole
// window made afresh: what an update failed to clear or to repaint. Empty
// when they agree.
std::string differencesFromAFreshDrawing(UIWindow& window, const UIWindowBackingStore& store, float scale)
{
    // A separate store, not the window's own, so its first update draws everything. `store` must
    // already be updated at the same scale, because its width and height bound the reads from
    // both.
    UIWindowBackingStore fresh;
    fresh.update(window, scale);
    InkBox box;
    int count = 0;
    std::string first;
    for (int y = 0; y < store.height(); ++y) {
        for (int x = 0; x < store.width(); ++x) {
            if (near(pixelAt(store, x, y), pixelAt(fresh, x, y)))
                continue;
            // The counter is still zero at the first mismatch only, so `first` keeps that pixel
            // while the box goes on growing.
            if (!count++)
                first = describe(pixelAt(store, x, y)) + " where a fresh drawing has " + describe(pixelAt(fresh, x, y));
            box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y) };
        }
    }
    if (!count)
        return {};
    return std::to_string(count) + " pixels differ, in x " + std::to_string(box.left) + " to "
        + std::to_string(box.right) + ", y " + std::to_string(box.top) + " to " + std::to_string(box.bottom)
        + "; the first is " + first;
}

// Builds side × side pixels in red, green, blue, alpha order, unlike the order `pixelAt` reads
// from the store. Channels are cut to a byte, so they must be within 0 to 255.
std::shared_ptr<const UIImage> solidImage(int side, Pixel colour)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < side * side; ++i)
        rgba.insert(rgba.end(), { uint8_t(colour.r), uint8_t(colour.g), uint8_t(colour.b), uint8_t(colour.a) });
    return std::make_shared<const UIImage>(side, side, std::move(rgba));
}

// Each case changes a window step by step; after every step the store, which
// redraws only what was marked, must match a drawing of the whole window: a
// view's old place keeps nothing of what it painted past its bounds (its
// content, its subviews, its shadow).
TEST(WindowBackingStore, NothingIsLeftWhereWhatAViewPaintsPastItsBoundsWas)
{
    using Step = std::function<void(const char*)>;
    struct {
        const char* what;
        float scale;
        // The views are locals of each function, so every `step` has to be called while they are
        // still in scope. They are gone before the window is.
        std::function<void(UIWindow&, const Step&)> run;
    } cases[] = {
        { "the helper button docking: its image hangs 15 points past its right edge", 2,
            [](UIWindow& window, const Step& step) {
                UIButton button({ 140, 20, 60, 90 });
                button.setAlpha(0.5f);
                button.setImageForState(solidImage(60, { 0, 0, 255, 255 }), UIControlStateNormal);
                button.setImageEdgeInsets({ 0, 0, 0, 30 });
                window.addSubview(&button);
                step("at the right edge");
                // The left inset of 30 leaves x 30 to 60 for the image. Centred there, its 60
                // points span x 15 to 75 of the button, 15 past the right edge at 60.
                button.setImageEdgeInsets({ 0, 30, 0, 0 });
                step("its image turned to the left edge");
                // From 140 down in steps of 17 this lands exactly on -30 after ten moves. The
                // button starts within the window and ends partly outside its left edge.
                for (float x = 140; x >= -30; x -= 17) {
                    button.setFrame({ x, 20, 60, 90 });
                    step("moving left");
                }
                // The loop has already set this frame, so the step also checks that setting an
                // equal frame does no harm to the drawing.
                button.setFrame({ -30, 20, 60, 90 });
                step("docked");
                // Pixel (80, 100) is the point (40, 50). The button now ends at x 30 and its image
                // at -30 + 75 = 45, so blue at half alpha there shows that the overhang itself is
                // drawn; comparing two stores that both cut it off would not.
                EXPECT_TRUE(near(pixelAt(UIWindowBackingStore::of(window), 80, 100), { 0, 0, 128, 128 }))
                    << "the docked icon shows past the button's edge";
                button.setImageEdgeInsets({});
                step("its image back inside");
            } },
        { "a parent that does not clip, with a subview and a turned grandchild sticking out", 1,
            [](UIWindow& window, const Step& step) {
                UIView parent({ 120, 20, 30, 30 });
                parent.setBackgroundColor({ 1, 0, 0, 1 });
                UIView child({ 20, 20, 30, 30 });
                child.setBackgroundColor({ 0, 1, 0, 1 });
                UIView grandchild({ 25, -10, 40, 8 });
                grandchild.setBackgroundColor({ 0, 0, 1, 1 });
                // The turned box sticks out of its own frame as well as out of the child and the
                // parent, so the area to clear must take in the transforms of descendants.
                grandchild.setTransform(CGAffineTransform::makeRotation(0.6f));
                child.addSubview(&grandchild);
                parent.addSubview(&child);
                window.addSubview(&parent);
                step("placed");
                // Runs through 120, 95, 70, 45 and 20, with y following from 50 to 25, so old and
                // new places overlap partly in both directions.
                for (float x = 120; x >= 0; x -= 25) {
                    parent.setFrame({ x, 20 + x / 4, 30, 30 });
                    step("moving");
                }
                parent.setTransform(CGAffineTransform::makeScale(0.5f, 0.5f));
                step("shrunk");
                parent.setAlpha(0);
                step("faded out");
                // Alpha is restored and the view hidden with no step between, so the two changes
                // reach the store in one update. The removal below is paired with showing the view
                // again in the same way.
                parent.setAlpha(1);
                parent.setHidden(true);
                step("hidden");
                parent.setHidden(false);
                parent.removeFromSuperview();
                step("removed");
            } },
        { "a button's image swapped and its title cut short", 1,
            [](UIWindow& window, const Step& step) {
                UIButton button({ 80, 30, 40, 40 });
                button.setImageForState(solidImage(60, { 255, 0, 0, 255 }), UIControlStateNormal);
                button.setTitle("a title far wider than the button");
                window.addSubview(&button);
                step("placed");
                button.setImageForState(solidImage(10, { 255, 0, 0, 255 }), UIControlStateNormal);
                step("a smaller image");
                // The title's size is kept between drawings: it follows the text and the font.
                const auto measured = [&] {
                    const CGRect box = boundingRectWithSize(button.title(), {}, button.titleFont());
                    return CGSize { box.width, box.height };
                };
                button.setTitle("x");
                step("a short title");
                EXPECT_EQ(measured(), button.titleLabelSize());
                // An inset wider than the 40-point button pushes the title away from its old
                // place, which must be cleared though the button's frame is unchanged.
                button.setTitleEdgeInsets({ 0, 60, 0, 0 });
                step("its title moved out");
                button.setTitleFont(UIFont::systemFontOfSize(8));
                step("its title smaller");
                EXPECT_EQ(measured(), button.titleLabelSize());
                button.setContentEdgeInsets({ 0, 0, 0, 30 });
                step("its content moved left");
            } },
        { "a larger image while the button is highlighted", 1,
            [](UIWindow& window, const Step& step) {
                UIButton button({ 90, 40, 20, 20 });
                button.setImageForState(solidImage(10, { 0, 255, 0, 255 }), UIControlStateNormal);
                button.setImageForState(solidImage(60, { 255, 0, 0, 255 }), UIControlStateHighlighted);
                window.addSubview(&button);
                step("placed");
                button.setHighlighted(true);
                step("highlighted");
                // The image being left is far larger than the one coming back, so clearing by the
                // new image's size alone would leave a red rim around the button.
                button.setHighlighted(false);
                step("let go");
            } },
        { "more page dots than the control is wide", 1,
            [](UIWindow& window, const Step& step) {
                UIPageControl dots({ 80, 50, 40, 4 });
                dots.setNumberOfPages(12);
                window.addSubview(&dots);
                step("placed");
                dots.setFrame({ 60, 60, 40, 4 });
                step("moved");
                // The frame stays put here; the row of dots alone shrinks, and the outer ones past
                // the control's edges must go.
                dots.setNumberOfPages(2);
                step("fewer pages");
            } },
        { "content scrolled inside a view that clips", 1,
            [](UIWindow& window, const Step& step) {
                UIView clip({ 40, 20, 80, 60 });
                clip.setLayer({ .cornerRadius = 6, .masksToBounds = true });
                // With the content at y -100 the row sits at 10 to 30 within the clip.
                UIView content({ -10, -100, 100, 400 });
                UIView row({ 0, 110, 100, 20 });
                row.setBackgroundColor({ 0, 0, 1, 1 });
                content.addSubview(&row);
                clip.addSubview(&content);
                window.addSubview(&clip);
                step("placed");
                // Stops at -135, the last value above -140. The row's top then is at -25 and its
                // bottom at -5, so it has slid over the clipping edge and out of sight, and
                // nothing may show above the clip.
                for (float y = -100; y >= -140; y -= 7) {
                    content.setFrame({ -10, y, 100, 400 });
                    step("scrolled");
                }
            } },
        { "a shadow blurred by a radius that is not a multiple of three pixels", 1,
            [](UIWindow& window, const Step& step) {
                UIView view({ 100, 40, 30, 30 });
                view.setBackgroundColor({ 1, 1, 1, 1 });
                view.setLayer({ .shadowColor = { 1, 0, 0, 1 }, .shadowOpacity = 1, .shadowRadius = 4 });
                window.addSubview(&view);
                step("placed");
                for (float x = 100; x >= 10; x -= 30) {
                    view.setFrame({ x, 40, 30, 30 });
                    step("moving");
                }
            } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Every case gets its own window and store, so what one leaves behind cannot show up in
        // the next.
        UIWindow window({ 0, 0, 200, 120 });
        UIWindowBackingStore& store = UIWindowBackingStore::of(window);
        // One step updates the store in place and then compares it. The order matters: before the
        // update the store still shows the previous state. A mismatch is reported with the step's
        // name and the case goes on.
        row.run(window, [&](const char* when) {
            store.update(window, row.scale);
            EXPECT_EQ("", differencesFromAFreshDrawing(window, store, row.scale)) << when;
        });
    }
}

TEST(WindowBackingStore, ImagesFollowTheirContentMode)
{
    UIWindow window({ 0, 0, 40, 20 });
    // 2 × 2: red on the left, blue on the right.
    auto image = std::make_shared<const UIImage>(
        2, 2, std::vector<uint8_t> { 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255 });
    UIImageView view({ 0, 0, 40, 20 }, image, UIViewContentMode::ScaleAspectFit);
    window.addSubview(&view);
    // The 2 × 2 image fits the 40 × 20 view at ten times its size, x 10 to 30, and fills it at
    // twenty times, y -10 to 30 before the cut. Centred at its own size it covers x 19 to 21 and y
    // 9 to 11, so (19, 9) is red and (20, 10) blue.
    struct {
        UIViewContentMode mode;
        int x, y;
        Pixel expected;
        const char* what;
    } rows[] = {
        { UIViewContentMode::ScaleToFill, 2, 2, { 255, 0, 0, 255 }, "fill: red top left" },
        { UIViewContentMode::ScaleToFill, 38, 18, { 0, 0, 255, 255 }, "fill: blue bottom right" },
        { UIViewContentMode::ScaleAspectFit, 2, 2, { 0, 0, 0, 0 }, "fit: 20 × 20 in the middle" },
        { UIViewContentMode::ScaleAspectFit, 12, 10, { 255, 0, 0, 255 }, "fit: its red half" },
        { UIViewContentMode::ScaleAspectFill, 2, 2, { 255, 0, 0, 255 }, "fill proportionally: 40 × 40 cut" },
        { UIViewContentMode::Center, 2, 2, { 0, 0, 0, 0 }, "centre: 2 × 2 in the middle only" },
        { UIViewContentMode::Center, 19, 9, { 255, 0, 0, 255 }, "centre: a red pixel" },
        { UIViewContentMode::Center, 20, 10, { 0, 0, 255, 255 }, "centre: a blue pixel" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        view.setContentMode(row.mode);
        UIWindowBackingStore::of(window).update(window, 1);
        // The wide tolerance allows for red and blue blending into each other when four pixels are
        // enlarged this much.
        EXPECT_TRUE(near(pixelAt(UIWindowBackingStore::of(window), row.x, row.y), row.expected, 40))
            << describe(pixelAt(UIWindowBackingStore::of(window), row.x, row.y));
    }
}

} // namespace
} // namespace vorel
