// PlayerPlatform: what the player and its context reach of the platform's user
// interface: the EAGL context scope, the root view and the GL view, the window,
// the display-link ticker, the FPS board, the application's bundle facts and
// its background notification.
//
// The base class is the platform of a runtime without a user interface: it
// gives the default notification centre, a steady-timer display link and the
// main screen's facts; every other hook answers through NotBuiltYet (no
// views, no bundle, a GL view of no size, an application that is active).
// UIKitPlayerPlatform answers them on the UI framework stand-in; tests
// override them with recording fakes.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/SystemInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

class DisplayLink;
class FPSBoardView;
class NativeContext;
class NotificationCenter;
class RunLoop;
class UIView;
class UIViewController;
class VorelNativePlayer_ios;

class PlayerPlatform {
public:
    // Posted on notificationCenter() when the application becomes active and
    // when it resigns active.
    static constexpr const char* didBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* willResignActiveNotification = "UIApplicationWillResignActiveNotification";

    // The GL view's size in points and its content scale.
    struct ViewMetrics {
        float width { 0 };
        float height { 0 };
        float contentScale { 1 };
    };
    struct Size {
        float width { 0 };
        float height { 0 };
    };

    PlayerPlatform() = default;
    virtual ~PlayerPlatform() = default;
    PlayerPlatform(const PlayerPlatform&) = delete;
    PlayerPlatform& operator=(const PlayerPlatform&) = delete;

    // The runtime's EAGL context made current, and the host's put back.
    virtual void enterNativeContext();
    virtual void exitNativeContext();

    // Makes the root view with its container and GL view (the player's init).
    virtual void createRootView();
    // The root view's container view; null without views.
    virtual UIView* rootView();
    // Gives the GL view the context (null: forget it).
    virtual void setGLViewContext(NativeContext* context);
    virtual ViewMetrics glViewMetrics() const;
    virtual void setGLViewTransparent();
    virtual void setGLViewNeedsLayout();
    virtual void setNotch(bool useNotch);
    virtual void addChildView(UIView* view);
    virtual void offsetForKeyBoard(float offset, bool keyboardVisible);
    virtual void createJSConsoleButton(UIView* consoleView);
    virtual void destroyRootView();
    // The game view the FPS board is laid over; null without views (no board).
    virtual std::shared_ptr<FPSBoardView> fpsBoardView();

    // Attaches the host's view controller to a window (made when the host has none).
    virtual void attachToWindow(UIViewController* controller);
    virtual Size mainScreenSize() const;
    // The orientation, the screen size in points (portrait order) and the
    // cut-out the root view recorded. Here: the main screen, portrait, no cut-out.
    virtual ScreenFacts screenFacts() const;
    // Sets the frame of the view of `controller`.
    virtual void setViewFrame(UIViewController* controller, float x, float y, float width, float height);

    // A new, stopped display link for the frame loop. The base makes one on
    // the main run loop at 60 refreshes a second.
    virtual std::unique_ptr<DisplayLink> createDisplayLink();
    // Whether the application is active now.
    virtual bool isApplicationActive() const;
    // Presents the screen GL context of `context` once more.
    virtual void swapBuffers(NativeContext& context);

    // A value of the application bundle's information ("CFBundleName", ...).
    virtual std::optional<std::string> bundleValue(std::string_view key) const;
    // Calls `handler` each time the application enters the background, until
    // stopObservingDidEnterBackground(); one observer at a time.
    virtual void observeDidEnterBackground(std::function<void()> handler);
    virtual void stopObservingDidEnterBackground();
    // The application's default notification centre.
    virtual NotificationCenter& notificationCenter();
    // The run loop of the main thread, whose clock media players run on.
    virtual RunLoop& runLoop();
};

} // namespace vorel
