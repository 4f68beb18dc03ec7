// UIKitPlayerPlatform: the player's platform on the UI framework stand-in: the
// EAGL context scope, the root view (in a window of the main screen's size)
// with its GL view, the screen facts the root view recorded, and presentation
// of the screen GL context to the GL view's layer, the application's state
// and its background notification, and the bundle's information the host
// gives. The host's view controller becomes the window's root view controller.
// REQUIRES: main thread only. A given layer outlives the platform.
#pragma once

#include "platform/quartzcore/ScreenRefresh.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/iOS/EAGLContextScope.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/VorelRTRootView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vorel {

class EAGLDrawable;

class UIKitPlayerPlatform : public PlayerPlatform {
public:
    // `layer` null: the GL view's own headless layer.
    explicit UIKitPlayerPlatform(EAGLDrawable* layer = nullptr);
    ~UIKitPlayerPlatform() override;

    void enterNativeContext() override { m_scope.enterNativeContext(); }
    void exitNativeContext() override { m_scope.exitNativeContext(); }

    void createRootView() override;
    UIView* rootView() override { return m_rootView.get(); }
    VorelRTRootView* rootViewObject() const { return m_rootView.get(); }
    UIWindow& window() { return m_window; }
    // Gives the GL view the context and, with one, its drawable storage.
    void setGLViewContext(NativeContext* context) override;
    ViewMetrics glViewMetrics() const override;
    void setGLViewTransparent() override;
    void setGLViewNeedsLayout() override;
    void setNotch(bool useNotch) override;
    void addChildView(UIView* view) override;
    void offsetForKeyBoard(float offset, bool keyboardVisible) override;
    void createJSConsoleButton(UIView* consoleView) override;
    void destroyRootView() override;
    // The board's view over the GL view, of the GL view's size, made on the
    // first call once the root view exists.
    std::shared_ptr<FPSBoardView> fpsBoardView() override;
    // The board's view when one was made; null otherwise. The host draws it over the game's frames.
    FPSBoardView* existingFPSBoardView() const { return m_fpsBoardView.get(); }

    // Display links on the main screen's refreshes, on the main run loop at
    // refreshRate() a second: all of them fire in the same refreshes.
    std::unique_ptr<DisplayLink> createDisplayLink() override;
    // A link that fires in each refresh after those createDisplayLink() made,
    // so that it sees what the refresh's frames did.
    std::unique_ptr<DisplayLink> createAfterFramesLink();
    // Refreshes a second; 60 unless set. A rate far above any screen's
    // (unthrottledRefreshRate) fires the links on every turn of the run loop,
    // for measuring how fast frames can be made.
    double refreshRate() const { return m_screenRefresh.refreshRate(); }
    void setRefreshRate(double rate) { m_screenRefresh.setRefreshRate(rate); }
    static constexpr double unthrottledRefreshRate = 1e6;

    // The window (the platform's own, always there) takes `controller` as its
    // root view controller unless it has one, and shows its view.
    void attachToWindow(UIViewController* controller) override;
    UIViewController* rootViewController() const { return m_rootViewController; }
    // The frame of the view of `controller` (in the window), laid out at once;
    // nothing without a controller or a view.
    void setViewFrame(UIViewController* controller, float x, float y, float width, float height) override;

    Size mainScreenSize() const override;
    ScreenFacts screenFacts() const override;
    void swapBuffers(NativeContext& context) override;

    // Whether the application's state (UIApplication) is Active.
    bool isApplicationActive() const override;
    // The value the host gave for `key`; no value for other keys.
    std::optional<std::string> bundleValue(std::string_view key) const override;
    using BundleInfo = std::map<std::string, std::string, std::less<>>;
    // The bundle's information ("CFBundleName", "CFBundleIdentifier",
    // "CFBundleShortVersionString", "CFBundleVersion", ...).
    void setBundleInfo(BundleInfo info) { m_bundleInfo = std::move(info); }
    // On the application's didEnterBackgroundNotification.
    void observeDidEnterBackground(std::function<void()> handler) override;
    void stopObservingDidEnterBackground() override;

private:
    EAGLContextScope m_scope;
    EAGLDrawable* m_layer;
    UIWindow m_window;
    std::unique_ptr<VorelRTRootView> m_rootView;
    std::shared_ptr<FPSBoardView> m_fpsBoardView;
    BundleInfo m_bundleInfo;
    UIViewController* m_rootViewController { nullptr }; // the host's; outlives the platform
    bool m_observingBackground { false };
    ScreenRefresh m_screenRefresh;
};

} // namespace vorel
