// UIApplication: the application's state the runtime reads and sets: whether
// it is active, in the background or between the two, the idle timer switch
// (keep-screen-on), the status-bar orientation and the safe-area insets of its
// first window. Changing the orientation posts
// didChangeStatusBarFrameNotification, changing the state the notifications of
// the move, on the default notification centre. The application ends the
// responder chain: what reaches it is dropped.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UITouch.h"
#include "rt2/base/WeakPtr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vorel {

class UIView;
class UIWindow;

enum class UIInterfaceOrientation : int32_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

enum class UIApplicationState : int32_t { Active = 0, Inactive = 1, Background = 2 };

class UIApplication : public UIResponder {
public:
    static constexpr const char* didChangeStatusBarFrameNotification
        = "UIApplicationDidChangeStatusBarFrameNotification";
    static constexpr const char* didBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* willResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* didEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* willEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* didReceiveMemoryWarningNotification
        = "UIApplicationDidReceiveMemoryWarningNotification";

    static UIApplication& sharedApplication();

    // Active until the host says otherwise (the stand-in has no launch of its own).
    UIApplicationState applicationState() const { return m_state; }
    // Moves to `state`, posting in order what the move means: leaving Active
    // willResignActive, leaving Background willEnterForeground, entering
    // Background didEnterBackground, entering Active didBecomeActive.
    void setApplicationState(UIApplicationState state);
    // The system is short of memory: posts didReceiveMemoryWarningNotification.
    void receiveMemoryWarning();

    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }

    UIInterfaceOrientation statusBarOrientation() const { return m_orientation; }
    // Stores the orientation and posts the frame change when it differs.
    void setStatusBarOrientation(UIInterfaceOrientation orientation);

    // The safe-area insets of the application's first window.
    UIEdgeInsets windowSafeAreaInsets() const { return m_safeAreaInsets; }
    void setWindowSafeAreaInsets(UIEdgeInsets insets) { m_safeAreaInsets = insets; }

    // Active, portrait, no insets, idle timer on.
    void reset();

    // The application's windows, lowest level first (windows of one level
    // in the order they were made); a window joins when it is made and
    // leaves when it is destroyed.
    const std::vector<UIWindow*>& windows() const { return m_windows; }
    // The window that takes typing and that screens are shown over; null when
    // none. When the key window is destroyed, the topmost remaining shown
    // window (topWindow()) becomes key.
    UIWindow* keyWindow() const { return m_keyWindow; }
    // The topmost visible window with an area; null when none.
    UIWindow* topWindow() const;
    // The topmost visible window whose views take a touch at `point` (screen
    // points), with the view hit, or {null, null}.
    std::pair<UIWindow*, UIView*> hitTestWindows(CGPoint point) const;

    // Delivers touches (positions in screen points) to the views: a new touch
    // goes to the view hit in the topmost window that takes it, and keeps
    // that view until it ends (positions converted to its bounds), unless it
    // becomes a drag of a scroll view around that view (or around the
    // stand-in it names, UIView::scrollStandIn()): then the view hears
    // the touch cancelled and the scroll view follows it from where it went
    // down. Touches that land in `passThrough` (the game's window) or in no
    // window are returned, untouched, for the caller to deliver; but for the
    // touches on `takesOwn` (a view in `passThrough` that takes its own, as
    // the text input editing over the game does), which go to it.
    std::vector<UITouch> sendTouches(UITouchPhase phase, const std::vector<UITouch>& touches,
        const UIWindow* passThrough, const UIView* takesOwn = nullptr);

    // Turns the mouse wheel by `steps` over `point` (screen points): the turn
    // goes up the responder chain from the view hit there (or from the
    // stand-in it or a view around it names, UIView::scrollStandIn()), and
    // the nearest scroll view on the way scrolls. Returns
    // false when the point lies in `passThrough` or in no window that takes it.
    bool sendWheel(CGPoint point, CGSize steps, const UIWindow* passThrough);

    // UIWindow's bookkeeping: a window joins as the root of its view tree
    // (the window itself, naming itself through UIView::window()) at its level.
    void addWindow(UIView& window, float level);
    void removeWindow(UIView& window);
    void windowLevelDidChange(UIView& window, float level);
    void setKeyWindow(UIWindow* window) { m_keyWindow = window; }

private:
    struct KeptWindow {
        UIWindow* window;
        UIView* root;
        float level;
    };
    // Orders the kept windows by level (keeping their order within a level)
    // and lists them for windows().
    void sortWindows();

    UIApplicationState m_state { UIApplicationState::Active };
    bool m_idleTimerDisabled { false };
    UIInterfaceOrientation m_orientation { UIInterfaceOrientation::Portrait };
    UIEdgeInsets m_safeAreaInsets;
    std::vector<KeptWindow> m_kept;
    // m_kept's windows, for windows().
    std::vector<UIWindow*> m_windows;
    UIWindow* m_keyWindow { nullptr };
    struct TouchTarget {
        // None: passed through.
        std::optional<WeakPtr<UIView>> view;
        // Where the touch went down, in screen points.
        CGPoint start;
    };
    // Touches going to views, by touch identifier.
    std::map<int64_t, TouchTarget> m_touchTargets;
};

} // namespace vorel
