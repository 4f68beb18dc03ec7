// The view tree: coordinates up to the window, lookup by identifier, views
// that leave the tree when they go, and the area a change marks for
// redrawing; a colour nobody chose is clear.
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIButton.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace vorel;

TEST(UIColor, AColourNobodyChoseIsClearAndOneOfThreeValuesIsOpaque)
{
    // Default construction leaves alpha at 0, while giving three components makes it 1, so the two
    // ways of leaving alpha out mean opposite things.
    EXPECT_EQ(UIColor {}, UIColor::clearColor());
    UIColor unset;
    EXPECT_EQ(unset.alpha, 0);
    EXPECT_EQ((UIColor { 0.2f, 0.4f, 0.6f }), (UIColor { 0.2f, 0.4f, 0.6f, 1 }));
    EXPECT_EQ(UIView().backgroundColor(), UIColor::clearColor());
}

TEST(UIView, ConvertsThroughEverySuperviewButTheWindow)
{
    UIView window({ 500, 500, 400, 800 }); // the window's own place on screen does not count
    UIView outer({ 10, 20, 300, 300 });
    UIView inner({ 5, 7, 100, 100 });
    window.addSubview(&outer);
    outer.addSubview(&inner);

    // Each origin below the window is added: x is 10 + 5 + 1 = 16 and y is 20 + 7 + 2 = 29.
    // Counting the window's 500 would give 516 and 529. The next check takes the same offsets off
    // again.
    EXPECT_EQ((CGRect { 16, 29, 2, 3 }), inner.convertRectToWindow({ 1, 2, 2, 3 }));
    EXPECT_EQ((CGRect { 1, 2, 2, 3 }), inner.convertRectFromWindow({ 16, 29, 2, 3 }));
    EXPECT_EQ(&window, inner.rootAncestor());
}

TEST(UIView, FindsViewsByIdentifierDepthFirst)
{
    UIView window;
    UIView a;
    UIView b;
    UIView c;
    a.setIdentifier("a");
    b.setIdentifier("button");
    c.setIdentifier("button");
    window.addSubview(&a);
    a.addSubview(&b);
    window.addSubview(&c);

    // Both b and c match. b is deeper, but it lies in the subtree of a, which was added before c;
    // a search level by level would return c.
    EXPECT_EQ(&b, window.findViewByIdentifier("button"));
    EXPECT_EQ(&window, window.findViewByIdentifier(""));
    EXPECT_EQ(nullptr, window.findViewByIdentifier("none"));
}

TEST(UIView, AddingMovesAViewAndDestroyingDetachesIt)
{
    UIView first;
    UIView second;
    // Held by pointer so that the test can destroy it while both possible parents are still alive.
    auto child = std::make_unique<UIView>();
    first.addSubview(child.get());
    // There is no explicit removal from first: adding to a new superview has to unlink the view
    // from the old one, or it would be listed in both.
    second.addSubview(child.get());
    EXPECT_TRUE(first.subviews().empty());
    ASSERT_EQ(1u, second.subviews().size());

    auto grandchild = std::make_unique<UIView>();
    child->addSubview(grandchild.get());
    // Destroying the middle view must cut the links both ways. Otherwise second would keep a
    // dangling subview, and grandchild, which its superview does not own, a dangling superview.
    child.reset();
    EXPECT_TRUE(second.subviews().empty());
    EXPECT_EQ(nullptr, grandchild->superview());
}

TEST(UIView, CenterMovesTheFrame)
{
    UIView view({ 0, 0, 100, 40 });
    // The size stays and the origin becomes the centre less half the size: 60 - 50 = 10 and 30 -
    // 20 = 10.
    view.setCenter({ 60, 30 });
    EXPECT_EQ((CGRect { 10, 10, 100, 40 }), view.frame());
}

// A move marks all that the view paints where it was and where it is, its
// content and subviews past its bounds included, and no more than an
// ancestor that clips to its bounds lets show.
TEST(UIView, AMoveMarksWhatItPaintsAsFarAsAClippingAncestorShowsIt)
{
    const auto blue = std::make_shared<const UIImage>(60, 60, std::vector<uint8_t>(60 * 60 * 4, 255));
    struct {
        const char* what;
        // Builds a tree under root, clears the marks that building it left, then makes one move.
        // The views are handed over in `views` because a destroyed view leaves the tree, and they
        // must stay in it until the mark is read.
        std::function<void(UIView& root, std::vector<std::unique_ptr<UIView>>& views)> moveInside;
        CGRect marked;
    } rows[] = {
        { "a button's image shifted 15 points past its right edge",
            [&](UIView& root, auto& views) {
                auto button = std::make_unique<UIButton>(CGRect { 100, 10, 60, 90 });
                button->setImageForState(blue, UIControlStateNormal);
                // A left inset of 30 shifts the centred image by half of that, so it spans 15 to
                // 75 in a button 60 wide. Before the move the paint reaches x = 175, and after it
                // starts at 50: 125 wide.
                button->setImageEdgeInsets({ 0, 30, 0, 0 });
                root.addSubview(button.get());
                root.clearDirtyRect();
                button->setFrame({ 50, 10, 60, 90 });
                views.push_back(std::move(button));
            },
            { 50, 10, 125, 90 } },
        { "a subview sticking out of its parent's right and bottom",
            [](UIView& root, auto& views) {
                auto parent = std::make_unique<UIView>(CGRect { 10, 10, 20, 20 });
                // The child reaches 35 points from the parent's origin on both axes. The parent
                // moves from x = 10 to 100, so the mark runs from 10 to 135 across and from 10 to
                // 45 down.
                auto child = std::make_unique<UIView>(CGRect { 15, 15, 20, 20 });
                parent->addSubview(child.get());
                root.addSubview(parent.get());
                root.clearDirtyRect();
                parent->setFrame({ 100, 10, 20, 20 });
                views.push_back(std::move(parent));
                views.push_back(std::move(child));
            },
            { 10, 10, 125, 35 } },
        { "a long scrolled view inside one that clips",
            [](UIView& root, auto& views) {
                auto clip = std::make_unique<UIView>(CGRect { 10, 10, 50, 50 });
                // Without clipping the mark would follow the content, which covers y from -190 to
                // 310 before the move and from -200 to 300 after it. The clip cuts both to its own
                // 10 to 60.
                clip->setLayer({ .masksToBounds = true });
                auto content = std::make_unique<UIView>(CGRect { 0, -200, 50, 500 });
                clip->addSubview(content.get());
                root.addSubview(clip.get());
                root.clearDirtyRect();
                content->setFrame({ 0, -210, 50, 500 });
                views.push_back(std::move(clip));
                views.push_back(std::move(content));
            },
            { 10, 10, 50, 50 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        UIView root({ 0, 0, 300, 200 });
        // Declared after root, so the views are destroyed first and detach from a root that still
        // exists.
        std::vector<std::unique_ptr<UIView>> views;
        row.moveInside(root, views);
        // Compared as text so that a failure prints the rectangles readably; std::to_string keeps
        // six decimals.
        const auto text = [](CGRect r) {
            return std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x "
                + std::to_string(r.height);
        };
        EXPECT_EQ(text(row.marked), text(root.dirtyRect()));
    }
}

TEST(UIView, AViewUnderAMapThatCannotBeUndoneMarksNothing)
{
    UIView root({ 0, 0, 300, 200 });
    UIView view({ 10, 10, 20, 20 });
    UIView sibling({ 100, 10, 20, 20 });
    root.addSubview(&view);
    root.addSubview(&sibling);
    for (const CGAffineTransform flat : { CGAffineTransform::makeScale(std::nanf(""), 1),
             CGAffineTransform::makeScale(0, 0), CGAffineTransform::makeTranslation(INFINITY, 0) }) {
        // Puts back a usable transform before the marks are cleared, so each round starts with the
        // view visibly at its old place.
        view.setTransform({});
        root.clearDirtyRect();
        view.setTransform(flat);
        // Only the old place can be marked, as the new transform gives no usable area; a NaN or
        // infinity let into the union would spoil the whole rectangle.
        EXPECT_EQ((CGRect { 10, 10, 20, 20 }), root.dirtyRect()) << "where it was";
        root.clearDirtyRect();
        // It shows nothing where it goes; the sibling's move is marked whole.
        view.setFrame({ 50, 50, 20, 20 });
        sibling.setFrame({ 150, 10, 20, 20 });
        // The sibling covers x from 100 to 120, then from 150 to 170, which makes 70 wide. Had the
        // view's move to (50, 50) counted, the mark would start further left and reach lower.
        EXPECT_EQ((CGRect { 100, 10, 70, 20 }), root.dirtyRect());
        // Both frames go back for the next transform; whatever this marks is dropped by the clear
        // at the start of the next round.
        view.setFrame({ 10, 10, 20, 20 });
        sibling.setFrame({ 100, 10, 20, 20 });
    }
}
