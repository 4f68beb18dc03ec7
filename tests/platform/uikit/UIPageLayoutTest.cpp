// Screens drawn for a phone, laid out for any window: a layout file's screen
// keeps its cards in the middle and its bars on their edges at every size and
// through resizes back and forth; a navigation controller stands its pages
// as a phone-wide column under a bar across the window, whose sides scroll
// the page and take no tap; windows that cover
// the screen follow its new size; text keeps off a field's border and starts
// at the top of a text view; a stretched picture's parts meet without a seam.
#include "platform/uikit/UIPageLayout.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewTreeRenderer.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vorel {
namespace {

struct Size {
    float width, height;
};

const Size windowSizes[] = { { 640, 360 }, { 1280, 720 }, { 1920, 1080 }, { 375, 667 }, { 720, 1280 } };

// A screen drawn for the phone: a background filling it all, a bar along the
// top, a button a little above the bottom, cards in the middle (one taller
// than the smallest window), a list over most of it and a row of stacked
// content.
constexpr const char* phoneScreen = R"({ "views": [
  { "class": "UIView", "id": "root", "frame": [0, 0, 375, 667], "subviews": [
      { "class": "UIView", "id": "background", "frame": [0, 0, 375, 667] },
      { "class": "UIView", "id": "top", "frame": [0, 0, 375, 44] },
      { "class": "UIView", "id": "bottom", "frame": [15, 605, 345, 44] },
      { "class": "UIView", "id": "list", "frame": [0, 60, 375, 500] },
      { "class": "UIView", "id": "row", "frame": [15, 100, 345, 50] },
      { "class": "UIView", "id": "card", "frame": [37, 173, 300, 320] },
      { "class": "UIView", "id": "tall", "frame": [37, 153, 300, 360] } ] }
] })";

class NoOwner final : public UILayoutOwner {
public:
    const UILayoutConnectionTable& layoutConnections() const override
    {
        static const UILayoutConnections<NoOwner> none;
        return none;
    }
};

class UIPageLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::writeFile(dir.path() / "Screen.json", phoneScreen);
        auto loaded = UILayout::loadNib(dir.path() / "Screen.json", &owner);
        ASSERT_TRUE(loaded) << loaded.status().message();
        layout = std::move(*loaded);
        root = layout->lastTopLevelView();
    }
    void TearDown() override
    {
        UIScreen::mainScreen().reset();
        UIApplication::sharedApplication().reset();
    }
    CGRect frameOf(const char* id) { return root->findViewByIdentifier(id)->frame(); }

    void expectLaidOutFor(Size size)
    {
        SCOPED_TRACE(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        EXPECT_EQ((CGRect { 0, 0, size.width, size.height }), frameOf("background"));
        EXPECT_EQ((CGRect { 0, 0, size.width, 44 }), frameOf("top"));
        EXPECT_EQ((CGRect { 15, size.height - 62, size.width - 30, 44 }), frameOf("bottom"));
        EXPECT_EQ((CGRect { 0, 60, size.width, size.height - 167 }), frameOf("list"));
        EXPECT_EQ((CGRect { 15, 100, size.width - 30, 50 }), frameOf("row"));
        const CGRect card = frameOf("card");
        EXPECT_NEAR(size.width / 2, card.x + card.width / 2, 0.5f);
        EXPECT_NEAR(size.height / 2, card.y + card.height / 2, 0.5f);
        EXPECT_EQ(std::round(card.x), card.x) << "on whole points";
        const CGRect tall = frameOf("tall");
        EXPECT_NEAR(size.width / 2, tall.x + tall.width / 2, 0.5f);
        if (size.height >= tall.height)
            EXPECT_NEAR(size.height / 2, tall.y + tall.height / 2, 0.5f);
        else
            EXPECT_EQ(0, tall.y) << "a card taller than the window shows its top";
    }

    test::TempDir dir;
    NoOwner owner;
    std::unique_ptr<UILayout> layout;
    UIView* root { nullptr };
};

TEST_F(UIPageLayoutTest, APhoneScreenKeepsItsCardsInTheMiddleAndItsBarsOnTheirEdgesAtEverySize)
{
    for (const Size size : windowSizes) {
        root->setFrame({ 0, 0, size.width, size.height });
        expectLaidOutFor(size);
    }
    // Back and forth many times: nothing walks away from where it belongs.
    for (int turn = 0; turn < 20; ++turn) {
        const Size size = windowSizes[turn % 2 ? 0 : 1];
        root->setFrame({ 0, 0, size.width, size.height });
    }
    expectLaidOutFor(windowSizes[0]);
    root->setFrame({ 0, 0, 375, 300 });
    root->setFrame({ 0, 0, 1280, 720 });
    expectLaidOutFor({ 1280, 720 });
}

TEST_F(UIPageLayoutTest, ViewsNotDrawnAtThePhoneSizeDoNotMove)
{
    UIView box(CGRect { 0, 0, 300, 200 });
    UIView inner(CGRect { 20, 20, 100, 100 });
    box.addSubview(&inner);
    box.setFrame({ 0, 0, 600, 400 });
    EXPECT_EQ((CGRect { 20, 20, 100, 100 }), inner.frame());
}

TEST_F(UIPageLayoutTest, ANavigationControllerStandsItsPageAsAColumnUnderABarAcrossTheWindow)
{
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
    for (const Size size : windowSizes) {
        SCOPED_TRACE(std::to_string(int(size.width)));
        UIScreen::mainScreen().setBounds({ 0, 0, size.width, size.height });
        auto page = std::make_shared<UIViewController>();
        auto wide = std::make_shared<UIViewController>();
        wide->setStretchesAcrossWidth(true);
        UINavigationController navigation(page);
        navigation.view()->setFrame({ 0, 0, size.width, size.height });
        navigation.view()->layoutIfNeeded();
        const float column = std::min(size.width, UIPageLayout::phoneWidth);
        EXPECT_EQ((CGRect { 0, 0, size.width, 64 }), navigation.navigationBar().frame());
        EXPECT_EQ(
            (CGRect { std::round((size.width - column) / 2), 64, column, size.height - 64 }), page->view()->frame());
        navigation.pushViewController(wide, false);
        navigation.view()->layoutIfNeeded();
        EXPECT_EQ((CGRect { 0, 64, size.width, size.height - 64 }), wide->view()->frame());
    }
}

// A page in a window of 960 x 540: a scroll view over 2000 points of content
// fills its column, with a button along the column's left edge.
TEST_F(UIPageLayoutTest, TheSidesOfAPagesColumnScrollItAndTakeNoTap)
{
    UIApplication& app = UIApplication::sharedApplication();
    UIScreen::mainScreen().setBounds({ 0, 0, 960, 540 });
    auto page = std::make_shared<UIViewController>();
    UINavigationController navigation(page);
    UIWindow window(CGRect { 0, 0, 960, 540 });
    window.setRootViewController(&navigation);
    window.makeKeyAndVisible();
    navigation.view()->layoutIfNeeded();
    UIScrollView scroll(page->view()->bounds());
    scroll.setContentSize({ 375, 2000 });
    int taps = 0;
    UIButton button(CGRect { 0, 0, 100, 2000 });
    button.setTouchUpInside([&](UIButton&) { ++taps; });
    scroll.contentView().addSubview(&button);
    page->view()->addSubview(&scroll);
    const float step = UIScrollView::wheelStep;
    struct {
        const char* what;
        CGPoint at;
        CGSize turn;
        float offset;
    } turns[] = {
        { "on the left", { 100, 300 }, { 0, -1 }, step },
        { "on the right", { 900, 300 }, { 0, -2 }, 3 * step },
        { "in the column", { 480, 300 }, { 0, 1 }, 2 * step },
        { "beside the bar", { 100, 30 }, { 0, 1 }, 2 * step },
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.what);
        EXPECT_TRUE(app.sendWheel(t.at, t.turn, nullptr));
        EXPECT_FLOAT_EQ(t.offset, scroll.contentOffset().y);
    }
    // A drag beside the column moves it; a tap there reaches no button at its edge.
    const auto touch = [&](UITouchPhase phase, CGPoint at) { app.sendTouches(phase, { { 5, at, 0 } }, nullptr); };
    touch(UITouchPhase::Began, { 100, 300 });
    for (int y = 290; y >= 240; y -= 10)
        touch(UITouchPhase::Moved, { 100, float(y) });
    touch(UITouchPhase::Ended, { 100, 240 });
    EXPECT_FLOAT_EQ(2 * step + 60, scroll.contentOffset().y);
    touch(UITouchPhase::Began, { 100, 300 });
    touch(UITouchPhase::Ended, { 100, 300 });
    EXPECT_EQ(0, taps);
    EXPECT_FLOAT_EQ(2 * step + 60, scroll.contentOffset().y);
    // The button itself still takes its taps.
    touch(UITouchPhase::Began, { 300, 300 });
    touch(UITouchPhase::Ended, { 300, 300 });
    EXPECT_EQ(1, taps);
    window.setRootViewController(nullptr);
}

TEST_F(UIPageLayoutTest, WindowsCoveringTheScreenFollowItsNewSize)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 1280, 720 });
    UIWindow covering(CGRect { 0, 0, 1280, 720 });
    UIWindow small(CGRect { 10, 10, 100, 100 });
    UIViewController root;
    covering.setRootViewController(&root);
    UIScreen::mainScreen().setBounds({ 0, 0, 640, 360 });
    UIWindow::screenBoundsDidChange({ 0, 0, 1280, 720 });
    EXPECT_EQ((CGRect { 0, 0, 640, 360 }), covering.frame());
    EXPECT_EQ((CGRect { 0, 0, 640, 360 }), root.view()->frame());
    EXPECT_EQ((CGRect { 10, 10, 100, 100 }), small.frame());
    covering.setRootViewController(nullptr);
}

// The frame of the label a text input draws with, in the input's coordinates.
CGRect labelFrame(UIView& input)
{
    for (UIView* sub : input.subviews()) {
        if (dynamic_cast<UILabel*>(sub))
            return sub->frame();
        const CGRect inner = labelFrame(*sub);
        if (inner.width > 0 || inner.height > 0)
            return { sub->frame().x + inner.x, sub->frame().y + inner.y, inner.width, inner.height };
    }
    return {};
}

TEST_F(UIPageLayoutTest, TextKeepsOffAFieldsBorderAndStartsAtTheTopOfATextView)
{
    UITextField field(CGRect { 0, 0, 200, 40 });
    field.setPlaceholder("请输入账号");
    EXPECT_EQ((CGRect { 8, 0, 184, 40 }), labelFrame(field));
    field.setFrame({ 0, 0, 260, 44 });
    EXPECT_EQ((CGRect { 8, 0, 244, 44 }), labelFrame(field));

    UITextView view(CGRect { 0, 0, 270, 240 });
    view.setText("公告");
    const CGRect line = labelFrame(view);
    EXPECT_EQ(view.textContainerInset().top, line.y) << "the text starts under the top inset, not in the middle";
    EXPECT_LT(line.height, 40);
    view.setText(std::string(400, 'x'));
    view.setContentOffsetY(30);
    EXPECT_EQ(view.textContainerInset().top - 30, labelFrame(view).y) << "scrolled";
}

TEST_F(UIPageLayoutTest, AStretchedPicturesMiddleMeetsItsEndsWithoutASeam)
{
    // 12 × 4: a red left end, a green middle, a blue right end, 4 pixels each.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 12; ++x) {
            const uint8_t r = x < 4 ? 255 : 0, g = x >= 4 && x < 8 ? 255 : 0, b = x >= 8 ? 255 : 0;
            rgba.insert(rgba.end(), { r, g, b, 255 });
        }
    }
    auto image = UIImage(12, 4, std::move(rgba)).resizableImageWithCapInsets({ 0, 4, 0, 4 });
    UIView root(CGRect { 0, 0, 101, 4 });
    UIImageView view(CGRect { 0.4f, 0, 100.3f, 4 }, image);
    root.addSubview(&view);
    std::vector<uint8_t> frame(101 * 4 * 4, 0);
    drawViewTree(root, 1, frame, 101, 4);
    // Every pixel of the middle is its green, up to the right end; the ends are whole.
    for (int x = 5; x < 96; ++x) {
        const uint8_t* p = &frame[size_t(2 * 101 + x) * 4];
        EXPECT_TRUE(p[0] < 8 && p[1] > 247 && p[2] < 8 && p[3] == 255)
            << "x " << x << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << "," << int(p[3]);
    }
}

} // namespace
} // namespace vorel
