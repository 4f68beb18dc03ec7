// The SDK's helpers: colours from hex texts and values, the frame
// accessors, and the four image-and-title arrangements of a button.
#include "plsdk/core/UIButtonExtension.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIViewExtension.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// A text is trimmed of surrounding white space, may start with "#", "0x" or "0X", and must then
// hold exactly six hex digits of either case. The last two rows fix the order of the prefixes:
// "0x" is taken off before "#", so "0x#f0f0f0" is read, while "#0xf0f0f0" leaves eight characters
// and is refused.
TEST(UIColorExtension, ColorWithHexStringReadsOnlyWellFormedTexts)
{
    const UIColor f0 = UIColor::rgb(0xf0, 0xf0, 0xf0);
    // Clear is the answer to a malformed text; no separate error is reported, so a caller can't
    // tell a bad text from a wish for no colour.
    const UIColor clear = UIColor::clearColor();
    struct {
        const char* text;
        UIColor expected;
    } rows[] = {
        { "#f0f0f0", f0 },
        { "0Xf0f0f0", f0 },
        { "0xf0f0f0", f0 },
        { "  f0f0f0\n", f0 },
        { "\t#F0F0F0 \r\n", f0 },
        { "#4988FD", UIColor::rgb(0x49, 0x88, 0xfd) },
        { "#fff", clear },
        { "#f0f0f0f0", clear },
        { "", clear },
        { "#f0f0", clear },
        { "#GGGGGG", clear },
        { "#12 456", clear },
        { "0x#f0f0f0", f0 },
        { "#0xf0f0f0", clear },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.expected, UIColorExtension::colorWithHexString(row.text));
    }
    // A view of a longer text: nothing past its end is read.
    const std::string longer = "#f0f0f0ff";
    // The view ends after seven characters without a NUL behind it. Code that read on to the
    // string's end would find eight digits and return clear.
    EXPECT_EQ(f0, UIColorExtension::colorWithHexString(std::string_view(longer).substr(0, 7)));
}

TEST(UIColorExtension, FromHexValues)
{
    // A zero top byte means opaque, not invisible, so plain six-digit values work. With 0x80 in
    // the top byte the alpha is 128 / 255, about 0.5.
    EXPECT_EQ(UIColor::rgb(0x11, 0x22, 0x33, 1), UIColorExtension::fromHexValue(0x112233));
    EXPECT_EQ(UIColor::rgb(0x11, 0x22, 0x33, float(0x80) / 255.0f), UIColorExtension::fromHexValue(0x80112233));
    // The alpha passed in wins over the ff in the value's top byte.
    EXPECT_EQ(UIColor::rgb(0x11, 0x22, 0x33, 0.5f), UIColorExtension::fromHexValueAlpha(0xff112233, 0.5f));
    // In the short form each digit is divided by 15: F gives 1, 0 gives 0 and 5 gives a third.
    EXPECT_EQ((UIColor { 1, 0, 1.0f / 3, 1 }), UIColorExtension::fromShortHexValue(0xF05));
    EXPECT_EQ((UIColor { 1, 0, 1.0f / 3, 0.25f }), UIColorExtension::fromShortHexValueAlpha(0xF05, 0.25f));
}

TEST(UIViewExtension, FrameAccessorsChangeOneValue)
{
    // Setting an edge or a centre moves the view and keeps its size. A right edge of 100 with a
    // width of 30 puts x at 70; a centre of 100 puts it at 100 - 15 = 85. The setters capture
    // nothing, so they convert to plain function pointers.
    struct {
        const char* what;
        void (*set)(UIView&);
        CGRect expected;
    } rows[] = {
        { "x", [](UIView& v) { UIViewExtension::setX(v, 5); }, { 5, 20, 30, 40 } },
        { "y", [](UIView& v) { UIViewExtension::setY(v, 5); }, { 10, 5, 30, 40 } },
        { "centerX", [](UIView& v) { UIViewExtension::setCenterX(v, 100); }, { 85, 20, 30, 40 } },
        { "centerY", [](UIView& v) { UIViewExtension::setCenterY(v, 100); }, { 10, 80, 30, 40 } },
        { "width", [](UIView& v) { UIViewExtension::setWidth(v, 7); }, { 10, 20, 7, 40 } },
        { "height", [](UIView& v) { UIViewExtension::setHeight(v, 7); }, { 10, 20, 30, 7 } },
        { "size",
            [](UIView& v) {
                UIViewExtension::setSize(v, { 1, 2 });
            },
            { 10, 20, 1, 2 } },
        { "origin",
            [](UIView& v) {
                UIViewExtension::setOrigin(v, { 1, 2 });
            },
            { 1, 2, 30, 40 } },
        { "left", [](UIView& v) { UIViewExtension::setLeft(v, 3); }, { 3, 20, 30, 40 } },
        { "top", [](UIView& v) { UIViewExtension::setTop(v, 3); }, { 10, 3, 30, 40 } },
        { "right", [](UIView& v) { UIViewExtension::setRight(v, 100); }, { 70, 20, 30, 40 } },
        { "bottom", [](UIView& v) { UIViewExtension::setBottom(v, 100); }, { 10, 60, 30, 40 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh view for each row, so that one setter's change can't hide in the next row's
        // result.
        UIView view({ 10, 20, 30, 40 });
        EXPECT_EQ(40.0f, UIViewExtension::right(view));
        EXPECT_EQ(60.0f, UIViewExtension::bottom(view));
        row.set(view);
        EXPECT_EQ(row.expected, view.frame());
    }
}

TEST(UIViewExtension, LayerLooks)
{
    UIView view({ 0, 0, 10, 10 });
    UIViewExtension::setCornerRadiusCorners(view, 6, UIRectCornerTopLeft | UIRectCornerTopRight);
    EXPECT_EQ(6.0f, view.layer().cornerRadius);
    EXPECT_EQ(uint32_t(UIRectCornerTopLeft | UIRectCornerTopRight), view.layer().maskedCorners);
    EXPECT_TRUE(view.layer().masksToBounds);
    // Applied after the corners on purpose: the shadow replaces the radius of 6 with its own 5 and
    // turns masking off again, since a layer that clips to its bounds would clip its shadow too.
    // Calling the two in the other order leaves a different look.
    UIViewExtension::setShadow(view);
    EXPECT_EQ(UIColor::rgb(230, 230, 230), view.layer().shadowColor);
    EXPECT_EQ(0.9f, view.layer().shadowOpacity);
    EXPECT_EQ(5.0f, view.layer().cornerRadius);
    EXPECT_EQ(3.0f, view.layer().shadowRadius);
    EXPECT_EQ((CGSize { 0, 0 }), view.layer().shadowOffset);
    EXPECT_FALSE(view.layer().masksToBounds);
}

TEST(UIButtonExtension, EdgeInsetStylesPlaceImageAndTitle)
{
    UIButton button({ 0, 0, 200, 100 });
    // Four bytes a pixel for 20 by 10 pixels; these sizes return below as `w` and `h`.
    button.setImageForState(
        std::make_shared<const UIImage>(20, 10, std::vector<uint8_t>(20 * 10 * 4, 255)), UIControlStateNormal);
    button.setTitle("充值");
    const float W = button.titleLabelSize().width;
    const float H = button.titleLabelSize().height;
    // A title without width would drop the W terms from the expected insets, and the rows would
    // prove little.
    ASSERT_GT(W, 0);
    const float w = 20, h = 10, s = 4;
    // Insets are listed top, left, bottom, right. Styles 0 and 2 put the image above and below the
    // title, 1 and 3 left and right of it. Styles 1 and 3 use opposite left and right insets,
    // which shift a part by the full amount, so their gap is the whole s, 4. The unknown style 7
    // follows style 3 and must clear its insets, not keep them.
    struct {
        int style;
        UIEdgeInsets image, title;
    } rows[] = {
        { 0, { -H - s / 2, 0, 0, -W }, { 0, -w, -h - s / 2, 0 } },
        { 1, { 0, -s / 2, 0, s / 2 }, { 0, s / 2, 0, -s / 2 } },
        { 2, { 0, 0, -H - s / 2, -W }, { -h - s / 2, -w, 0, 0 } },
        { 3, { 0, W + s / 2, 0, -W - s / 2 }, { 0, -w - s / 2, 0, w + s / 2 } },
        { 7, {}, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        UIButtonExtension::layoutButtonWithEdgeInsetsStyleImageTitleSpace(button, row.style, s);
        EXPECT_EQ(row.image, button.imageEdgeInsets());
        EXPECT_EQ(row.title, button.titleEdgeInsets());
    }
    // Style 0 puts the image above the title on one vertical line; each
    // part moves half its insets, so the gap between them is s / 2.
    UIButtonExtension::layoutButtonWithEdgeInsetsStyleImageTitleSpace(button, 0, s);
    // With s = 4 the image rises by (H + 2) / 2 and the title sinks by (h + 2) / 2. Both start on
    // the same middle line, so 2 remains between them once half of each height is taken off.
    const CGRect image = button.imageRect();
    const CGRect title = button.titleRect();
    EXPECT_NEAR(image.x + image.width / 2, title.x + title.width / 2, 0.01);
    EXPECT_NEAR(s / 2, title.y - (image.y + image.height), 0.01);
}

TEST(UIButtonExtension, BackgroundColorForStateIsAOnePixelImage)
{
    UIButton button;
    UIButtonExtension::setBackgroundColorForState(button, { 1, 0, 0, 1 }, UIControlStateHighlighted);
    const UIImage* image = button.backgroundImageForState(UIControlStateHighlighted);
    ASSERT_TRUE(image);
    EXPECT_EQ(1, image->width());
    // Four bytes in the order red, green, blue, alpha are the whole picture, so this also proves a
    // height of one.
    EXPECT_EQ((std::vector<uint8_t> { 255, 0, 0, 255 }), image->pixels());
    // The colour belongs to the state it was set for; the normal state gets no background from it.
    EXPECT_EQ(nullptr, button.backgroundImageForState(UIControlStateNormal));
}

} // namespace
} // namespace vorel
