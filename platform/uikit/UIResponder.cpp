/*
 * Gives each event its default handling: pass it to the next responder until an override keeps it
 * or the chain ends. Touches are converted at every step, while wheel turns and key presses travel
 * unchanged and return whether a responder took them.
 */
#include "platform/uikit/UIResponder.h"
#include "rt2/base/MainThread.h"

namespace vorel {

void UIResponder::passTouches(
    const std::vector<UITouch>& touches, void (UIResponder::*handler)(const std::vector<UITouch>&))
{
    // The call through the member pointer is virtual, so the next responder's own override runs.
    if (UIResponder* next = nextResponder())
        (next->*handler)(touchesForNextResponder(touches));
}

void UIResponder::touchesBegan(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    passTouches(touches, &UIResponder::touchesBegan);
}

void UIResponder::touchesMoved(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    passTouches(touches, &UIResponder::touchesMoved);
}

void UIResponder::touchesEnded(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    passTouches(touches, &UIResponder::touchesEnded);
}

void UIResponder::touchesCancelled(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    passTouches(touches, &UIResponder::touchesCancelled);
}

bool UIResponder::scrollWheel(CGSize steps)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIResponder* next = nextResponder();
    // The chain's end answers false: nobody took the turn.
    return next && next->scrollWheel(steps);
}

bool UIResponder::pressKey(UIKey key, UIKeyModifierFlags modifiers)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIResponder* next = nextResponder();
    return next && next->pressKey(key, modifiers);
}

} // namespace vorel
