/*
 * Finds the window and the screen that overlays and full screens go on, and lays covers over a
 * window. Nothing is kept between calls: topWindow asks the application afresh each time, and
 * topScreen starts from its answer.
 */
#include "plsdk/core/TSQWindowManager.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

bool coversTheScreen(const UIWindow& window)
{
    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGRect bounds = window.bounds();
    // Sizes are compared exactly and the window's position is not looked at, so one point of
    // difference in width or height rules a window out.
    return bounds.width == screen.width && bounds.height == screen.height && !window.isHidden() && window.isOpaque();
}

} // namespace

UIWindow* TSQWindowManager::topWindow()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIApplication& application = UIApplication::sharedApplication();
    UIWindow* key = application.keyWindow();
    if (key && coversTheScreen(*key)) {
        log(LogLevel::Debug, "keyWindow = %s", key->identifier().c_str());
        return key;
    }
    const auto& windows = application.windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (coversTheScreen(**window))
            return *window;
    }
    return key ? key : application.topWindow();
}

UIViewController* TSQWindowManager::topScreen()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIWindow* window = topWindow();
    UIViewController* screen = window ? window->rootViewController() : nullptr;
    while (screen && screen->presentedViewController())
        screen = screen->presentedViewController();
    return screen;
}

void TSQWindowManager::addCover(UIView& cover, UIWindow& window)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Flexible width and height keep the cover's margins to the window, which the frame set next
    // makes zero, so it follows later resizing.
    cover.setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    cover.setFrame(window.bounds());
    window.addSubview(&cover);
}

} // namespace vorel
