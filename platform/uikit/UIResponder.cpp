#include "platform/uikit/UIResponder.h"

namespace vorel {

void UIResponder::passTouches(
    const std::vector<UITouch>& touches, void (UIResponder::*handler)(const std::vector<UITouch>&))
{
    if (UIResponder* next = nextResponder())
        (next->*handler)(touchesForNextResponder(touches));
}

void UIResponder::touchesBegan(const std::vector<UITouch>& touches)
{
    passTouches(touches, &UIResponder::touchesBegan);
}

void UIResponder::touchesMoved(const std::vector<UITouch>& touches)
{
    passTouches(touches, &UIResponder::touchesMoved);
}

void UIResponder::touchesEnded(const std::vector<UITouch>& touches)
{
    passTouches(touches, &UIResponder::touchesEnded);
}

void UIResponder::touchesCancelled(const std::vector<UITouch>& touches)
{
    passTouches(touches, &UIResponder::touchesCancelled);
}

bool UIResponder::scrollWheel(CGSize steps)
{
    UIResponder* next = nextResponder();
    return next && next->scrollWheel(steps);
}

bool UIResponder::pressKey(UIKey key)
{
    UIResponder* next = nextResponder();
    return next && next->pressKey(key);
}

} // namespace vorel
