// The root view's layout: container frames for screen sizes, insets, cut-out
// settings and keyboard heights; the console button.
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/iOS/EAGLContextScope.h"
#include "rt2/iOS/VorelRTRootView.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// The screen, the application and the published screen facts are process-wide objects, so they are
// reset before each test, against leftovers of others, and after it, so that nothing leaks out.
// The GL scope is a member and thus outlives the root views, which are locals of the tests.
class RootViewTest : public ::testing::Test {
protected:
    void SetUp() override { resetScreen(); }
    void TearDown() override { resetScreen(); }
    static void resetScreen()
    {
        UIScreen::mainScreen().reset();
        UIApplication::sharedApplication().reset();
        RootViewScreenFacts::shared() = {};
    }

    EAGLContextScope scope;
};

TEST_F(RootViewTest, ContainerFramesForScreensInsetsAndCutoutSettings)
{
    // A row holds the inputs up to `useNotch` and then the expected results. Insets are in UIKit's
    // order: top, left, bottom, right.
    struct Row {
        const char* name;
        CGRect screen;
        UIInterfaceOrientation orientation;
        UIEdgeInsets insets;
        bool useNotch;
        CGRect container;
        bool hasCutout;
        float cutoutHeight;
        CGSize physical;
    };
    using O = UIInterfaceOrientation;
    // With the notch off, the cut-out side is taken away: in portrait 812 - 44 = 768 from y = 44,
    // in landscape right 812 - 44 = 768 from x = 44, and in landscape left the same width from x =
    // 0, as the cut-out is then on the right. The bottom inset is not subtracted. With the notch
    // on, the container keeps the full screen and the facts report the inset, 30 from the right in
    // landscape left. A bottom inset of 0 means no cut at all.
    const Row rows[] = {
        { "portrait notch off", { 0, 0, 375, 812 }, O::Portrait, { 44, 0, 34, 0 }, false, { 0, 44, 375, 768 }, false, 0,
            { 375, 812 } },
        { "portrait notch on", { 0, 0, 375, 812 }, O::Portrait, { 44, 0, 34, 0 }, true, { 0, 0, 375, 812 }, true, 44,
            { 375, 812 } },
        { "upside down", { 0, 0, 375, 812 }, O::PortraitUpsideDown, { 44, 0, 34, 0 }, false, { 0, 44, 375, 768 }, false,
            0, { 375, 812 } },
        { "landscape right", { 0, 0, 812, 375 }, O::LandscapeRight, { 0, 44, 21, 44 }, false, { 44, 0, 768, 375 },
            false, 0, { 375, 812 } },
        { "landscape left", { 0, 0, 812, 375 }, O::LandscapeLeft, { 0, 44, 21, 44 }, false, { 0, 0, 768, 375 }, false,
            0, { 375, 812 } },
        { "landscape left notch on", { 0, 0, 812, 375 }, O::LandscapeLeft, { 0, 44, 21, 30 }, true, { 0, 0, 812, 375 },
            true, 30, { 375, 812 } },
        { "no home indicator", { 0, 0, 812, 375 }, O::LandscapeRight, { 20, 44, 0, 44 }, false, { 0, 0, 812, 375 },
            false, 0, { 375, 812 } },
        { "unknown orientation", { 0, 0, 375, 812 }, O::Unknown, { 44, 0, 34, 0 }, true, { 0, 0, 375, 812 }, false, 0,
            { 812, 375 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Needed within the loop too, because the facts published for one row would otherwise
        // still be there for the next.
        resetScreen();
        // Screen, orientation and insets are in place before the root exists, so the first layout
        // already sees the values of the row.
        UIScreen::mainScreen().setBounds(row.screen);
        UIApplication::sharedApplication().setStatusBarOrientation(row.orientation);
        UIApplication::sharedApplication().setWindowSafeAreaInsets(row.insets);
        UIView window(row.screen);
        VorelRTRootView root(scope);
        window.addSubview(&root);
        UIView child;
        root.addChildView(&child);
        root.setNotch(row.useNotch);
        root.layoutSubviews();

        EXPECT_EQ(row.container, root.containerView().frame());
        // Both views lie inside the container, so they start at 0,0 and not at the container's own
        // offset.
        const CGRect filled { 0, 0, row.container.width, row.container.height };
        EXPECT_EQ(filled, root.getGLView().frame());
        EXPECT_EQ(filled, child.frame());
        const RootViewScreenFacts& facts = RootViewScreenFacts::shared();
        EXPECT_EQ(row.hasCutout, facts.hasCutout);
        EXPECT_EQ(row.cutoutHeight, facts.cutoutHeight);
        // The physical size is given as for portrait: a landscape screen of 812 x 375 is reported
        // as 375 x 812. An unknown orientation swaps the sides as landscape does, hence 812 x 375
        // in the last row. The extra parentheses keep the macro from splitting the braces at the
        // comma.
        EXPECT_EQ(row.physical, (CGSize { facts.physicalScreenWidth, facts.physicalScreenHeight }));
    }
}

TEST_F(RootViewTest, ARootSmallerThanTheScreenIsNeverCut)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 375, 812 });
    UIApplication::sharedApplication().setWindowSafeAreaInsets({ 44, 0, 34, 0 });
    UIView window({ 0, 0, 375, 812 });
    VorelRTRootView root(scope);
    window.addSubview(&root);
    root.setFrame({ 0, 20, 375, 300 });
    root.layoutSubviews();
    // The top inset of 44 is not applied to a root of 300 points in height. The y is 0 and not 20
    // because the container's frame is relative to the root.
    EXPECT_EQ((CGRect { 0, 0, 375, 300 }), root.containerView().frame());
}

TEST_F(RootViewTest, RotationRelaysOutAFullScreenRoot)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 375, 812 });
    UIApplication::sharedApplication().setWindowSafeAreaInsets({ 44, 0, 34, 0 });
    UIView window({ 0, 0, 375, 812 });
    VorelRTRootView root(scope);
    window.addSubview(&root);
    root.layoutSubviews();
    ASSERT_EQ((CGRect { 0, 44, 375, 768 }), root.containerView().frame());

    // Bounds and insets must change first: setting the orientation triggers the new layout at
    // once, and the test makes no layout call of its own afterwards.
    UIScreen::mainScreen().setBounds({ 0, 0, 812, 375 });
    UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 44, 21, 44 });
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation::LandscapeRight);
    EXPECT_EQ((CGRect { 0, 0, 812, 375 }), root.frame());
    // Now the left side is cut, 812 - 44 = 768, instead of the top.
    EXPECT_EQ((CGRect { 44, 0, 768, 375 }), root.containerView().frame());

    root.destroy();
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation::Portrait);
    EXPECT_EQ((CGRect { 0, 0, 812, 375 }), root.frame()) << "a destroyed root no longer follows";
}

TEST_F(RootViewTest, KeyboardOffsetMovesTheContainerUpOnlyWhileVisible)
{
    struct Row {
        float offset;
        bool visible;
        float containerY;
    };
    // While the keyboard is visible, the container's y becomes the smaller of the offset and its
    // resting place 44: 30 moves it up by 14 points, 100 leaves it, and -200 takes it above the
    // root's top edge. The height remains 768, so the container moves and does not shrink.
    const Row rows[] = {
        { 30, true, 30 }, // 14 points of the container would be covered
        { 30, false, 44 }, // hidden: restored even with a negative difference
        { 100, true, 44 }, // the keyboard does not reach the container
        { -200, true, -200 },
    };
    UIScreen::mainScreen().setBounds({ 0, 0, 375, 812 });
    UIApplication::sharedApplication().setWindowSafeAreaInsets({ 44, 0, 34, 0 });
    UIView window({ 0, 0, 375, 812 });
    VorelRTRootView root(scope);
    window.addSubview(&root);
    root.layoutSubviews();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        root.offsetForKeyBoard(row.offset, row.visible);
        EXPECT_EQ((CGRect { 0, row.containerY, 375, 768 }), root.containerView().frame());
        // Puts the container back to 44, so each row starts from the resting place and not from
        // the previous shift.
        root.offsetForKeyBoard(0, false);
    }
}

TEST_F(RootViewTest, ConsoleButtonTogglesTheConsoleAndFollowsDrags)
{
    UIView window({ 0, 0, 375, 667 });
    VorelRTRootView root(scope);
    window.addSubview(&root);
    UIView console;
    root.jsConsoleCreateButton(&console);
    UIButton* button = root.jsConsoleButton();
    ASSERT_NE(nullptr, button);
    ASSERT_EQ(button, window.findViewByIdentifier("JSConsole"));
    EXPECT_EQ("JSConsole", button->title());
    EXPECT_EQ((CGRect { 0, 0, 375, 667 }), console.frame());
    EXPECT_TRUE(console.isHidden());
    // Fatal, because the next two checks index into the list.
    ASSERT_EQ(3u, root.subviews().size());
    EXPECT_EQ(&console, root.subviews()[1]);
    EXPECT_EQ(button, root.subviews()[2]) << "the button is above the console";
    const CGRect frame = button->frame();
    // The size of the button is read and not assumed. Its place follows from it, leaving 25 points
    // to the right edge and 15 to the bottom: a width of 100 would give x = 250.
    EXPECT_EQ(375 - frame.width - 25, frame.x);
    EXPECT_EQ(667 - frame.height - 15, frame.y);
    EXPECT_GT(frame.width, 60);

    button->tap();
    EXPECT_FALSE(console.isHidden());
    button->tap();
    EXPECT_TRUE(console.isHidden());

    // The drag is a relative move: the frame shifts by -100 and -50 and keeps its size.
    ASSERT_TRUE(button->pan({ -100, -50 }));
    EXPECT_EQ((CGRect { frame.x - 100, frame.y - 50, frame.width, frame.height }), button->frame());

    // A second call, even with no console, has to keep the existing button.
    root.jsConsoleCreateButton(nullptr);
    EXPECT_EQ(button, root.jsConsoleButton()) << "the button is made once";
}

} // namespace
} // namespace vorel::test
