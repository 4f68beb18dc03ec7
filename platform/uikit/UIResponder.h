// UIResponder: an object in the chain that events travel up: a view, the
// controller whose view it is, the window and the application. An event goes
// first to the view hit (touches, the wheel) or to the first responder (keys);
// a responder that does not handle it passes it to nextResponder(), and the
// chain's end drops it. A view's next responder is its controller when it is
// a controller's view, else its superview; a controller's is its view's
// superview; a window's is the application.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UITouch.h"

#include <cstdint>
#include <vector>

namespace vorel {

// The keys that reach responders (the others stay with the host).
enum class UIKey { Return, Backspace, Escape, Delete, Left, Right, Up, Down, Home, End };

// The modifier keys held down with a key (a bit set).
enum UIKeyModifierFlags : uint32_t {
    UIKeyModifierNone = 0,
    UIKeyModifierShift = 1,
};

class UIResponder {
public:
    UIResponder() = default;
    virtual ~UIResponder() = default;
    UIResponder(const UIResponder&) = delete;
    UIResponder& operator=(const UIResponder&) = delete;

    // Where what this responder does not handle goes; null at the chain's end.
    virtual UIResponder* nextResponder() const { return nullptr; }

    // Touches, each at its position in this responder's coordinates (a
    // controller's: its view's). Passed on, converted, by default.
    virtual void touchesBegan(const std::vector<UITouch>& touches);
    virtual void touchesMoved(const std::vector<UITouch>& touches);
    virtual void touchesEnded(const std::vector<UITouch>& touches);
    virtual void touchesCancelled(const std::vector<UITouch>& touches);

    // The mouse wheel turned by `steps` (positive: towards the top or the
    // left). Whether a responder on the chain took the turn.
    virtual bool scrollWheel(CGSize steps);
    // A key was pressed, with `modifiers` held, for the first responder.
    // Whether one on the chain took it.
    virtual bool pressKey(UIKey key, UIKeyModifierFlags modifiers = UIKeyModifierNone);
    // The responder stops taking the keys (a text view ends editing);
    // whether it did.
    virtual bool resignFirstResponder() { return true; }

protected:
    // `touches` in the coordinates of nextResponder().
    virtual std::vector<UITouch> touchesForNextResponder(const std::vector<UITouch>& touches) const { return touches; }

private:
    void passTouches(const std::vector<UITouch>& touches, void (UIResponder::*handler)(const std::vector<UITouch>&));
};

} // namespace vorel
