// The on-screen keyboard's frame notifications, as the system posts them on
// the default notification centre: the user info holds the keyboard's end
// frame in screen points {"x", "y", "width", "height"} under endFrameKey and
// the animation's duration in seconds under animationDurationKey. A hardware
// keyboard posts none. Headless, the keyboard is a hardware one unless an
// on-screen frame is set: then a text view becoming first responder (with none
// before) posts that frame, and the last one resigning posts it moved below
// the screen; so does a text view's input view (UITextView). Tests may also post frames themselves (postFrameChange).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "rt2/base/Json.h"

#include <optional>

namespace vorel {

struct UIKeyboard {
    static constexpr const char* willChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
    static constexpr const char* didChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
    // Posted before the frame change when the keyboard comes up, and when it goes.
    static constexpr const char* willShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* willHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* endFrameKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* animationDurationKey = "UIKeyboardAnimationDurationUserInfoKey";

    // The end frame of a notification's user info; a zero rectangle when absent.
    static CGRect endFrame(const JsonValue& userInfo);
    static double animationDuration(const JsonValue& userInfo);
    // Posts the will-change and then the did-change notification for a
    // keyboard that ends at `endFrame`.
    static void postFrameChange(CGRect endFrame, double duration);
    // Posts `name` (will-show or will-hide) with the same user info.
    static void postVisibilityChange(const char* name, CGRect endFrame, double duration);

    // The on-screen keyboard's frame when shown; none: a hardware keyboard.
    static std::optional<CGRect> onScreenFrame();
    static void setOnScreenFrame(std::optional<CGRect> frame);
    // A keyboard (or a text view's input view) comes up at `frame`: posts
    // will-show and the frame change; the end of editing hides it.
    static void show(CGRect frame);
    // The keyboard on screen, if any, goes below the screen: posts will-hide
    // and the frame change.
    static void hide();
    // The first text view became first responder (showing the keyboard at
    // `frame`, none: a hardware keyboard), or the last one resigned.
    static void editingDidBegin(std::optional<CGRect> frame);
    static void editingDidEnd();
};

} // namespace vorel
