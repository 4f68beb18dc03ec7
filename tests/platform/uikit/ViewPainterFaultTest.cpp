// A view that Cairo cannot paint spoils nothing painted after it: a view
// under a transform that cannot be undone (a scale of 0 on an axis, values
// that are not finite) paints nothing, nor do its subviews, and leaves the
// context sound for its siblings; a view whose own drawing puts the context
// in error is left out, and the window's store paints everything else.
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"
#include "platform/uikit/ViewPainter.h"
#include "tests/support/LogCapture.h"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace vorel {
namespace {

// Premultiplied ARGB of one pixel of an ARGB32 surface, as 0xAARRGGBB.
uint32_t pixelOf(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const uint8_t* row
        = cairo_image_surface_get_data(surface) + size_t(y) * size_t(cairo_image_surface_get_stride(surface));
    return reinterpret_cast<const uint32_t*>(row)[x];
}

uint32_t pixelOf(const UIWindowBackingStore& store, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(store.pixels() + size_t(y) * size_t(store.stride()))[x];
}

constexpr uint32_t red = 0xffff0000;
constexpr uint32_t green = 0xff00ff00;
constexpr uint32_t blue = 0xff0000ff;

// A row of three 20-point squares: red, the faulty one (with a blue subview
// filling it), green, each 10 points apart.
struct Row {
    Row()
    {
        before.setBackgroundColor({ 1, 0, 0, 1 });
        faulty.setBackgroundColor({ 1, 1, 1, 1 });
        inner.setBackgroundColor({ 0, 0, 1, 1 });
        after.setBackgroundColor({ 0, 1, 0, 1 });
        root.addSubview(&before);
        root.addSubview(&faulty);
        faulty.addSubview(&inner);
        root.addSubview(&after);
    }
    UIView root { { 0, 0, 100, 20 } };
    UIView before { { 0, 0, 20, 20 } };
    UIView faulty { { 30, 0, 20, 20 } };
    UIView inner { { 0, 0, 20, 20 } };
    UIView after { { 60, 0, 20, 20 } };
};

TEST(ViewPainterFault, AViewWhoseTransformCannotBeUndoneDrawsNothingAndSpoilsNothing)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        CGAffineTransform transform;
    } cases[] = {
        { "a scale of 0", CGAffineTransform::makeScale(0, 0) },
        { "a scale of 0 across", CGAffineTransform::makeScale(0, 1) },
        { "a scale of 0 down", CGAffineTransform::makeScale(1, 0) },
        { "a flattening shear", { 1, 1, 1, 1, 0, 0 } },
        { "a scale that is not a number", CGAffineTransform::makeScale(nan, 1) },
        { "an infinite scale", CGAffineTransform::makeScale(inf, inf) },
        { "a move that is not a number", CGAffineTransform::makeTranslation(nan, 0) },
        { "an infinite move", CGAffineTransform::makeTranslation(0, -inf) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Row row;
        row.faulty.setTransform(c.transform);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        EXPECT_EQ(nullptr, paintViewTree(row.root, cr, 2));
        EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_status(cr)) << cairo_status_to_string(cairo_status(cr));
        EXPECT_EQ(red, pixelOf(surface, 20, 20)) << "the view before it";
        EXPECT_EQ(0u, pixelOf(surface, 80, 20)) << "nothing of it or its subview";
        EXPECT_EQ(green, pixelOf(surface, 140, 20)) << "the view after it";
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

// Puts the context it draws into in error, as a picture Cairo could not
// make does when it is drawn.
class BreakingView final : public UIView {
public:
    using UIView::UIView;
    bool hasContent() const override { return true; }
    void drawContent(cairo_t* cr, float) const override
    {
        ++paintings;
        cairo_surface_t* broken = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1);
        cairo_set_source_surface(cr, broken, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(broken);
    }
    mutable int paintings { 0 };
};

TEST(ViewPainterFault, AViewThatPutsTheContextInErrorIsLeftOutOfTheWindow)
{
    test::LogCapture capture;
    UIWindow window({ 0, 0, 100, 40 });
    UIView before({ 0, 0, 20, 20 });
    before.setBackgroundColor({ 1, 0, 0, 1 });
    BreakingView faulty({ 30, 0, 20, 20 });
    faulty.setBackgroundColor({ 1, 1, 1, 1 });
    UIView inner({ 0, 0, 20, 20 });
    inner.setBackgroundColor({ 0, 0, 1, 1 });
    faulty.addSubview(&inner);
    // A sibling, and a view of another branch painted after the faulty one.
    UIView after({ 60, 0, 20, 20 });
    after.setBackgroundColor({ 0, 1, 0, 1 });
    UIView branch({ 0, 20, 100, 20 });
    UIView leaf({ 60, 0, 20, 20 });
    leaf.setBackgroundColor({ 0, 0, 1, 1 });
    branch.addSubview(&leaf);
    for (UIView* view : { &before, static_cast<UIView*>(&faulty), &after, &branch })
        window.addSubview(view);

    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    store.update(window, 1);
    EXPECT_EQ(red, pixelOf(store, 10, 10)) << "the view before it";
    EXPECT_EQ(0u, pixelOf(store, 40, 10)) << "nothing of it or its subview";
    EXPECT_EQ(green, pixelOf(store, 70, 10)) << "its sibling after it";
    EXPECT_EQ(blue, pixelOf(store, 70, 30)) << "a view of the next branch";
    EXPECT_NE(capture.text().find("left Cairo in error"), std::string::npos) << capture.text();

    // The next repaint of the same area paints the others again, and says so no more.
    const size_t logged = capture.text().size();
    after.setBackgroundColor({ 0, 0, 1, 1 });
    faulty.setNeedsDisplay();
    store.update(window, 1);
    EXPECT_EQ(blue, pixelOf(store, 70, 10));
    EXPECT_EQ(red, pixelOf(store, 10, 10));
    EXPECT_EQ(capture.text().size(), logged) << capture.text();
    EXPECT_EQ(2, faulty.paintings);
}

} // namespace
} // namespace vorel
