// UIWindow: the root of a view tree that the screen shows. The application
// keeps the list of its windows, ordered by level (then by age), and one key
// window. A window keeps a backing store of its pixels (UIWindowBackingStore,
// as every root view does) that is redrawn only where its views changed:
// every view's setter marks its area here, cut to the window's bounds. The
// application is the next responder after a window.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>

namespace vorel {

class UIViewController;

class UIWindow : public UIView {
public:
    static constexpr float levelNormal = 0;
    static constexpr float levelAlert = 2000;

    // Joins the application's window list.
    explicit UIWindow(CGRect frame = {});
    // Ends the editing in it and leaves the list (and stops being key).
    ~UIWindow() override;

    float windowLevel() const { return m_windowLevel; }
    void setWindowLevel(float level);
    // Shows the window and makes it the key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // The controller whose view fills the window; borrowed, it outlives its
    // time here. Setting one adds its view (and removes the previous one's).
    UIViewController* rootViewController() const { return m_rootViewController; }
    void setRootViewController(UIViewController* controller);

    // The application.
    UIResponder* nextResponder() const override;

    void setFrame(CGRect frame) override;
    // The main screen's bounds changed from `old` (a desktop window resized):
    // each window that covered the whole screen covers it again.
    static void screenBoundsDidChange(CGRect old);

    // A serial number no other window of the process had, so that something
    // kept per window is not taken for another's made at the same address.
    uint64_t serial() const { return m_serial; }

    // Marks `rect` (window coordinates) for redrawing, as far as it is inside.
    void invalidateRect(CGRect rect) override;

private:
    // Takes the root view's place out of the window.
    void removeRootView();

    float m_windowLevel { levelNormal };
    UIViewController* m_rootViewController { nullptr };
    // The root controller's view as the window took it.
    WeakPtr<UIView> m_rootView;
    uint64_t m_serial;
};

} // namespace vorel
