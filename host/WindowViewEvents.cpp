// Touches go first to the application's windows above the game's (the SDK's
// screens, alerts), to the view each new touch hits there, and to the text
// input being edited in the game's window; the rest are the GL view's, which
// fills the game's window on the desktop. The wheel scrolls the scroll view
// under the pointer in those windows.
#include "host/WindowViewEvents.h"

#include "platform/uikit/SDLInputTranslator.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextInputView.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/MainThread.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"

namespace vorel {

namespace {

void touch(const SDLViewEvent& event, UIKitPlayerPlatform& platform)
{
    // The game's box being edited lies over the game's view and takes its
    // own touches, as on the platform: a click in it places its caret.
    const std::vector<UITouch> passed = UIApplication::sharedApplication().sendTouches(
        event.phase, event.touches, &platform.window(), UITextInputView::firstResponder());
    VorelRTRootView* rootView = platform.rootViewObject();
    if (!rootView || passed.empty())
        return;
    VorelEAGLView& view = rootView->getGLView();
    std::vector<UITouch> touches;
    for (const UITouch& touch : passed) {
        const CGRect location = view.convertRectFromWindow({ touch.location.x, touch.location.y, 0, 0 });
        touches.push_back({ touch.identifier, { location.x, location.y }, touch.timestamp });
    }
    switch (event.phase) {
    case UITouchPhase::Began:
        view.touchesBegan(touches);
        break;
    case UITouchPhase::Moved:
        view.touchesMoved(touches);
        break;
    case UITouchPhase::Ended:
        view.touchesEnded(touches);
        break;
    case UITouchPhase::Cancelled:
        view.touchesCancelled(touches);
        break;
    }
}

} // namespace

void applyScreenBounds(CGRect bounds, UIKitPlayerPlatform& platform)
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect old = UIScreen::mainScreen().bounds();
    UIScreen::mainScreen().setBounds(bounds);
    // The SDK's screens over the game follow the window's new size.
    UIWindow::screenBoundsDidChange(old);
    platform.window().setFrame(bounds);
    VorelRTRootView* rootView = platform.rootViewObject();
    if (!rootView)
        return;
    rootView->setFrame(bounds);
    rootView->layoutSubviews();
    platform.setGLViewNeedsLayout();
}

void dispatchViewEvent(const SDLViewEvent& event, UIKitPlayerPlatform& platform)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (event.kind) {
    case SDLViewEvent::Kind::FrameChange:
        applyScreenBounds(event.frame, platform);
        break;
    case SDLViewEvent::Kind::Touches:
        touch(event, platform);
        break;
    case SDLViewEvent::Kind::Wheel:
        // The game's window has no wheel of its own: a turn over it goes nowhere.
        UIApplication::sharedApplication().sendWheel(event.pointer, event.wheelSteps, &platform.window());
        break;
    }
}

} // namespace vorel
