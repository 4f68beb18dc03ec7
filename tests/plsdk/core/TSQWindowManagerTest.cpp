// The overlay window: the key window when it covers the main screen, is
// shown and opaque; else the last such window of the list; else the key
// window; else the topmost shown window. Toasts go on it.
#include "plsdk/core/TSQWindowManager.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/TSQMessage.h"

#include <gtest/gtest.h>
#include <memory>

namespace vorel {
namespace {

class TSQWindowManagerTest : public testing::Test {
protected:
    void SetUp() override { UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 }); }
    void TearDown() override { UIScreen::mainScreen().reset(); }

    // A shown window of `frame`, opaque or not.
    std::unique_ptr<UIWindow> window(CGRect frame, bool opaque, const char* name)
    {
        auto made = std::make_unique<UIWindow>(frame);
        made->setOpaque(opaque);
        made->setIdentifier(name);
        return made;
    }
};

TEST_F(TSQWindowManagerTest, PrefersTheKeyWindowThenTheLastFullScreenOpaqueOne)
{
    const CGRect screen { 0, 0, 320, 480 };
    auto game = window(screen, true, "game");
    auto second = window(screen, true, "second");
    auto small = window({ 0, 0, 100, 100 }, true, "small");
    auto clear = window(screen, false, "clear");

    clear->makeKeyAndVisible();
    EXPECT_EQ(TSQWindowManager::topWindow(), second.get()) << "the key window is not opaque";
    second->setHidden(true);
    EXPECT_EQ(TSQWindowManager::topWindow(), game.get()) << "hidden windows are passed over";
    game->makeKeyAndVisible();
    second->setHidden(false);
    EXPECT_EQ(TSQWindowManager::topWindow(), game.get()) << "an opaque full-screen key window wins";

    game->setOpaque(false);
    second->setOpaque(false);
    clear->makeKeyWindow();
    EXPECT_EQ(TSQWindowManager::topWindow(), clear.get()) << "none qualifies: the key window";

    // Without a key window, the topmost shown window keeps overlays visible.
    clear.reset();
    UIApplication::sharedApplication().setKeyWindow(nullptr);
    EXPECT_EQ(TSQWindowManager::topWindow(), small.get());
}

TEST_F(TSQWindowManagerTest, ToastsGoOnTheTopWindow)
{
    auto game = window({ 0, 0, 320, 480 }, true, "game");
    auto above = window({ 0, 0, 320, 480 }, false, "above");
    game->makeKeyAndVisible();
    TSQMessage::showMessage(std::string("网络错误"));
    EXPECT_TRUE(game->findViewByIdentifier("TSQMessage"));
    EXPECT_FALSE(above->findViewByIdentifier("TSQMessage"));
}

} // namespace
} // namespace vorel
