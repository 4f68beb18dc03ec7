// The base screen and the navigation containers: the back button leaves a
// screen by popping it, or by dismissing the whole container when it is the
// only screen; a root screen gets no back button, pushed ones do; the title
// view with its tag goes when the screen leaves; back buttons go with their
// screens; the pay centre's container colours every bar item's title; bar
// items made of an image button; gradient images.
#include "plsdk/core/PLBaseVC.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/UIButtonExtension.h"
#include "plsdk/core/UIImageExtension.h"

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <array>
#include <gtest/gtest.h>
#include <stb_image_write.h>

namespace vorel {
namespace {

// Each test starts with host as the root of a window of the main screen's size, so that containers
// can be presented from it. host is owned here; the window is given a plain pointer.
class PLBaseVCTest : public test::PlatformSdkTest {
protected:
    void SetUp() override
    {
        startSdk();
        UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
        window.setRootViewController(host.get());
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, host before window, so the plain pointer is
        // taken back while host still lives.
        window.setRootViewController(nullptr);
        // The bar item colours and the bundle are static state, which would carry over into the
        // next test.
        UIBarButtonItemAppearance::reset();
        PLSDKResources::setApplicationBundle({});
    }
    // A `width` × `height` picture of one colour in the SDK bundle.
    void writeSdkImage(const char* name, int width, int height, std::array<uint8_t, 4> rgba)
    {
        const auto sdkBundle = bundle() / "PLSDK.bundle";
        std::filesystem::create_directories(sdkBundle);
        std::vector<uint8_t> pixels;
        for (int i = 0; i < width * height; ++i)
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        // Four 8-bit channels for each pixel and no gap between rows, so a row is width * 4 bytes.
        ASSERT_TRUE(stbi_write_png((sdkBundle / name).c_str(), width, height, 4, pixels.data(), width * 4));
        PLSDKResources::setApplicationBundle(bundle());
    }

    UIWindow window { CGRect { 0, 0, 375, 667 } };
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
};

TEST_F(PLBaseVCTest, PopActionDismissesAOneScreenContainer)
{
    auto screen = std::make_shared<PLBaseVC>();
    auto navigation = std::make_shared<PLNavigationController>(screen);
    host->presentViewController(navigation, true);
    ASSERT_EQ(navigation.get(), host->presentedViewController());
    ASSERT_TRUE(screen->backButton());
    // The screen is the only one in its container, so there is nothing to pop back to and the tap
    // has to dismiss the container from host.
    screen->backButton()->tap();
    EXPECT_EQ(nullptr, host->presentedViewController()) << "the whole container left";
    EXPECT_EQ(nullptr, navigation->viewIfLoaded()->superview());
}

TEST_F(PLBaseVCTest, PopActionPopsAPushedScreen)
{
    auto root = std::make_shared<PLBaseVC>();
    auto navigation = std::make_shared<PLNavigationController>(root);
    host->presentViewController(navigation, true);
    auto pushed = std::make_shared<PLBaseVC>();
    navigation->pushViewController(pushed, false);
    pushed->SetBarTitleViewWithTitleImage("礼包", nullptr);
    ASSERT_TRUE(navigation->navigationBar().viewWithTag(PLBaseVC::barTitleViewTag));
    // Called directly here, where the test above went through the button. With two screens on the
    // stack the same action pops one and leaves the container presented.
    pushed->popAction();
    EXPECT_EQ(root.get(), navigation->topViewController());
    EXPECT_EQ(navigation.get(), host->presentedViewController()) << "the container stays";
    // The title view sits in the container's bar, which outlives the pushed screen; left there it
    // would lie over the title of the screen below.
    EXPECT_EQ(nullptr, navigation->navigationBar().viewWithTag(PLBaseVC::barTitleViewTag));
}

TEST_F(PLBaseVCTest, OnlyPushedScreensGetTheContainersBackButton)
{
    // Plain view controllers have no back button of their own, unlike PLBaseVC, so what appears
    // here is the container's work.
    auto root = std::make_shared<UIViewController>();
    PLNavigationController navigation(root);
    EXPECT_EQ(nullptr, navigation.backButtonOf(root.get()));
    EXPECT_EQ(nullptr, root->navigationItem().leftBarButtonItem());
    EXPECT_FALSE(root->hidesBottomBarWhenPushed());
    auto second = std::make_shared<UIViewController>();
    navigation.pushViewController(second, false);
    UIButton* back = navigation.backButtonOf(second.get());
    ASSERT_TRUE(back);
    EXPECT_EQ((CGSize { 25, 25 }), back->frame().size());
    EXPECT_TRUE(second->hidesBottomBarWhenPushed());
    back->tap();
    EXPECT_EQ(root.get(), navigation.topViewController());
}

TEST_F(PLBaseVCTest, BackButtonsShowTheImageOfTheSdkBundle)
{
    const auto sdkBundle = bundle() / "PLSDK.bundle";
    std::filesystem::create_directories(sdkBundle);
    const std::vector<uint8_t> red { 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255 };
    ASSERT_TRUE(stbi_write_png((sdkBundle / "PL_nav_back.png").c_str(), 2, 2, 4, red.data(), 8));
    auto root = std::make_shared<PLBaseVC>();
    auto navigation = std::make_shared<PLNavigationController>(root);
    host->presentViewController(navigation, true);
    auto pushed = std::make_shared<UIViewController>();
    navigation->pushViewController(pushed, false);
    // The two buttons have different makers: the root screen, a PLBaseVC, has its own, and the
    // container makes one for the pushed plain screen. Both have to find the same file; its width
    // of 2 and red of 255 identify it.
    for (UIButton* button : { root->backButton(), navigation->backButtonOf(pushed.get()) }) {
        ASSERT_TRUE(button);
        const auto image = button->imageForState(UIControlStateNormal);
        ASSERT_TRUE(image);
        EXPECT_EQ(2, image->width());
        EXPECT_EQ(255, image->pixels()[0]);
    }
}

TEST_F(PLBaseVCTest, TitleLabelAndTextFieldHabits)
{
    auto screen = std::make_shared<PLBaseVC>();
    auto navigation = std::make_shared<PLNavigationController>(screen);
    host->presentViewController(navigation, true);
    screen->setTitle("登录");
    ASSERT_TRUE(screen->titlelable());
    EXPECT_EQ("登录", screen->titlelable()->text());
    EXPECT_EQ((CGSize { 95, 30 }), screen->titlelable()->frame().size());
    EXPECT_EQ(screen->titlelable(), screen->navigationItem().titleView());
    UITextField field({ 0, 0, 100, 30 });
    screen->view()->addSubview(&field);
    field.becomeFirstResponder();
    // The result says whether the text may change: a typed "a" goes in, while "\n", which is what
    // Return sends, is refused and taken as the end of editing.
    EXPECT_TRUE(screen->textFieldShouldChangeCharactersInRangeReplacementString(field, "a"));
    EXPECT_FALSE(screen->textFieldShouldChangeCharactersInRangeReplacementString(field, "\n"));
    EXPECT_FALSE(field.isFirstResponder()) << "Return ends editing";
    field.becomeFirstResponder();
    screen->touchesBegan();
    EXPECT_FALSE(field.isFirstResponder()) << "a touch on the screen ends editing";
}

TEST_F(PLBaseVCTest, BackButtonsGoWithTheirScreens)
{
    auto navigation = std::make_shared<PLNavigationController>(std::make_shared<UIViewController>());
    host->presentViewController(navigation, true);
    std::vector<WeakPtr<UIView>> buttons;
    std::weak_ptr<UIViewController> screens[2];
    for (auto& screen : screens) {
        auto pushed = std::make_shared<UIViewController>();
        // From the end of this pass the test holds no strong reference to the screen, so its life
        // depends on the container.
        screen = pushed;
        navigation->pushViewController(pushed, false);
        UIButton* back = navigation->backButtonOf(pushed.get());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->superview(), &navigation->navigationBar());
        buttons.push_back(back->weakPtr());
    }
    // Tapped, the back button pops its own screen, which goes with it.
    navigation->backButtonOf(screens[1].lock().get())->tap();
    // The pointer from lock() lived only to the end of the statement above. A screen still alive
    // here would mean that something, such as its button or the container, kept a reference to it.
    EXPECT_TRUE(screens[1].expired());
    EXPECT_FALSE(buttons[1]);
    EXPECT_TRUE(buttons[0]) << "the screen below keeps its own";
    navigation->popToRootViewController(false);
    EXPECT_TRUE(screens[0].expired());
    EXPECT_FALSE(buttons[0]);
    EXPECT_EQ(1u, navigation->viewControllers().size());
}

TEST_F(PLBaseVCTest, ThePayCentresContainerColoursEveryBarItemsTitle)
{
    const auto titleItem = [](const char* title, bool* tapped) {
        auto item = std::make_shared<UIBarButtonItem>();
        item->title = title;
        item->action = [tapped] { *tapped = true; };
        return item;
    };
    bool tapped = false;
    auto other = std::make_shared<UIViewController>();
    other->navigationItem().setRightBarButtonItem(titleItem("完成", &tapped));
    // This container is not presented, so it gets its frame and layout by hand; the bar has to be
    // laid out before its buttons can be found.
    auto elsewhere = std::make_shared<UINavigationController>(other);
    elsewhere->view()->setFrame({ 0, 0, 375, 667 });
    elsewhere->view()->layoutIfNeeded();
    const auto titleButton = [](UINavigationBar& bar) -> UIButton* {
        for (UIView* view : bar.subviews()) {
            if (auto* button = dynamic_cast<UIButton*>(view); button && !button->title().empty())
                return button;
        }
        return nullptr;
    };
    UIButton* before = titleButton(elsewhere->navigationBar());
    ASSERT_TRUE(before);
    EXPECT_EQ("完成", before->title());
    // Black from the start would make the later check pass without the pay centre, so this has to
    // come before its container is made.
    EXPECT_NE((UIColor { 0, 0, 0, 1 }), before->titleColor()) << "the system's tint until the pay centre loads";
    EXPECT_GT(before->frame().x, 375 / 2.0f) << "at the right";

    // The title colour is set for bar items as a whole, so it reaches a container that the pay
    // centre has no link to; TearDown resets it.
    auto payCentre = std::make_shared<PLBaseNav>(std::make_shared<UIViewController>());
    host->presentViewController(payCentre, true);
    EXPECT_EQ((UIColor { 1, 1, 1, 1 }), payCentre->navigationBar().barTintColor());
    // Any bar, laid out again, shows its title items in black.
    elsewhere->navigationBar().reloadItem();
    // Looked up again instead of reusing the earlier pointer, because a new layout may have
    // replaced the button. The tap then shows that the button found now runs the item's action.
    UIButton* after = titleButton(elsewhere->navigationBar());
    ASSERT_TRUE(after);
    EXPECT_EQ((UIColor { 0, 0, 0, 1 }), after->titleColor());
    after->tap();
    EXPECT_TRUE(tapped);
}

TEST_F(PLBaseVCTest, ABarItemOfAnImageButton)
{
    // Red for the normal state and blue for the highlighted one, so a single byte tells them apart
    // below: byte 0 of an RGBA pixel is red, byte 2 blue.
    writeSdkImage("pl_item.png", 24, 20, { 255, 0, 0, 255 });
    writeSdkImage("pl_item_high.png", 24, 20, { 0, 0, 255, 255 });
    int taps = 0;
    // The given 40 × 30 wins over the picture's 24 × 20; the second item's zero size asks for the
    // picture's own.
    auto sized = UIButtonExtension::itemWithTargetActionImageHighImageSize(
        [&taps] { ++taps; }, "pl_item.png", "pl_item_high.png", { 40, 30 });
    auto natural = UIButtonExtension::itemWithTargetActionImageHighImageSize(
        nullptr, "pl_item.png", "pl_item_high.png", { 0, 0 });
    auto* naturalButton = dynamic_cast<UIButton*>(natural->customView);
    ASSERT_TRUE(naturalButton);
    EXPECT_EQ((CGSize { 24, 20 }), naturalButton->frame().size()) << "the image's size";
    naturalButton->tap();

    // On a screen's bar, the item's button shows and takes taps; it goes with the screen.
    auto screen = std::make_shared<UIViewController>();
    screen->navigationItem().setRightBarButtonItem(sized);
    auto* button = dynamic_cast<UIButton*>(sized->customView);
    ASSERT_TRUE(button);
    const WeakPtr<UIView> buttonAlive = button->weakPtr();
    // The screen's navigation item still holds the bar item, so the raw button pointer stays good
    // as long as the screen lives.
    sized.reset();
    auto navigation = std::make_shared<PLNavigationController>(std::make_shared<UIViewController>());
    host->presentViewController(navigation, true);
    navigation->pushViewController(screen, false);
    EXPECT_EQ(button->superview(), &navigation->navigationBar());
    EXPECT_EQ((CGSize { 40, 30 }), button->frame().size());
    ASSERT_TRUE(button->backgroundImageForState(UIControlStateNormal));
    EXPECT_EQ(255, button->backgroundImageForState(UIControlStateNormal)->pixels()[0]);
    ASSERT_TRUE(button->backgroundImageForState(UIControlStateHighlighted));
    EXPECT_EQ(255, button->backgroundImageForState(UIControlStateHighlighted)->pixels()[2]);
    button->tap();
    EXPECT_EQ(1, taps);
    // With the test's own reference gone, the pop releases the last one, and the screen takes the
    // item and its button with it.
    screen.reset();
    navigation->popViewController(false);
    EXPECT_FALSE(buttonAlive);
}

TEST(UIImageExtension, GradientImagesRunTheirWayAndStayOpaque)
{
    const UIColor red { 1, 0, 0, 1 };
    const UIColor blue { 0, 0, 1, 1 };
    const auto pixel = [](const UIImage& image, int x, int y) {
        const uint8_t* p = &image.pixels()[(size_t(y) * size_t(image.width()) + size_t(x)) * 4];
        return std::array<int, 4> { p[0], p[1], p[2], p[3] };
    };
    struct {
        int type;
        // y grows downwards. For the two straight directions the corners differ in the other axis
        // as well, which must have no effect; for the diagonals the half-way point is a corner off
        // the gradient's line.
        std::array<int, 2> redCorner, blueCorner, halfWay;
    } cases[] = {
        { UIImageExtension::TopToBottom, { 19, 0 }, { 0, 19 }, { 3, 10 } },
        { UIImageExtension::LeftToRight, { 0, 19 }, { 19, 0 }, { 10, 3 } },
        { UIImageExtension::UpLeftToLowRight, { 0, 0 }, { 19, 19 }, { 19, 0 } },
        { UIImageExtension::UpRightToLowLeft, { 19, 0 }, { 0, 19 }, { 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto image
            = UIImageExtension::gradientColorImageFromColorsGradientTypeImgSize({ red, blue }, c.type, { 20, 20 });
        ASSERT_TRUE(image);
        EXPECT_EQ((CGSize { 20, 20 }), image->size());
        const auto nearRed = pixel(*image, c.redCorner[0], c.redCorner[1]);
        const auto nearBlue = pixel(*image, c.blueCorner[0], c.blueCorner[1]);
        EXPECT_GT(nearRed[0], 220);
        EXPECT_LT(nearRed[2], 35);
        EXPECT_GT(nearBlue[2], 220);
        EXPECT_LT(nearBlue[0], 35);
        const auto half = pixel(*image, c.halfWay[0], c.halfWay[1]);
        // Row 10 of 20 lies between 10/20 and 11/20 of the way, so red is about 115 to 128 and
        // blue about 127 to 140, within the tolerance of 20.
        EXPECT_NEAR(half[0], 128, 20);
        EXPECT_NEAR(half[2], 128, 20);
        EXPECT_EQ(255, nearRed[3]);
    }
    // Three colours spread evenly; a colour that is not opaque lies over black.
    auto three = UIImageExtension::gradientColorImageFromColorsGradientTypeImgSize(
        { red, { 0, 1, 0, 1 }, blue }, UIImageExtension::LeftToRight, { 101, 1 });
    ASSERT_TRUE(three);
    // In a row of 101 pixels number 50 is the exact middle, where the second of three evenly
    // spread colours is at its full strength.
    EXPECT_GT(pixel(*three, 50, 0)[1], 240);
    auto faint = UIImageExtension::gradientColorImageFromColorsGradientTypeImgSize(
        { { 1, 1, 1, 0.5f } }, UIImageExtension::TopToBottom, { 2, 2 });
    ASSERT_TRUE(faint);
    // One colour alone fills the whole picture. White at half strength over black is 255 * 0.5 =
    // 127.5, rounded to 128, and the result is opaque.
    EXPECT_EQ((std::array<int, 4> { 128, 128, 128, 255 }), pixel(*faint, 1, 1));
    // What cannot be drawn gives no image.
    EXPECT_FALSE(UIImageExtension::gradientColorImageFromColorsGradientTypeImgSize({}, 0, { 4, 4 }));
    // Type 4 is no direction, a width of 0 leaves nothing to draw, and a height of a million is
    // refused as well.
    EXPECT_FALSE(UIImageExtension::gradientColorImageFromColorsGradientTypeImgSize({ red }, 4, { 4, 4 }));
    EXPECT_FALSE(UIImageExtension::gradientColorImageFromColorsGradientTypeImgSize({ red }, 0, { 0, 4 }));
    EXPECT_FALSE(UIImageExtension::gradientColorImageFromColorsGradientTypeImgSize({ red }, 0, { 4, 1e6f }));
}

} // namespace
} // namespace vorel
