// The view tree: coordinates up to the window, lookup by identifier, and
// views that leave the tree when they go; a colour nobody chose is clear.
#include "platform/uikit/UIView.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vorel;

TEST(UIColor, AColourNobodyChoseIsClearAndOneOfThreeValuesIsOpaque)
{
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

    EXPECT_EQ(&b, window.findViewByIdentifier("button"));
    EXPECT_EQ(&window, window.findViewByIdentifier(""));
    EXPECT_EQ(nullptr, window.findViewByIdentifier("none"));
}

TEST(UIView, AddingMovesAViewAndDestroyingDetachesIt)
{
    UIView first;
    UIView second;
    auto child = std::make_unique<UIView>();
    first.addSubview(child.get());
    second.addSubview(child.get());
    EXPECT_TRUE(first.subviews().empty());
    ASSERT_EQ(1u, second.subviews().size());

    auto grandchild = std::make_unique<UIView>();
    child->addSubview(grandchild.get());
    child.reset();
    EXPECT_TRUE(second.subviews().empty());
    EXPECT_EQ(nullptr, grandchild->superview());
}

TEST(UIView, CenterMovesTheFrame)
{
    UIView view({ 0, 0, 100, 40 });
    view.setCenter({ 60, 30 });
    EXPECT_EQ((CGRect { 10, 10, 100, 40 }), view.frame());
}
