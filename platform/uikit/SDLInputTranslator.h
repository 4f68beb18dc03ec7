// SDLInputTranslator: what SDL's window events mean to the view tree: a window
// resize is a new frame for the root of the tree, the left mouse button and
// fingers are touches (phase and positions in the window's points), the
// mouse wheel scrolls at the pointer. Mouse events SDL makes from fingers
// are left out (the fingers come themselves).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UITouch.h"

#include <optional>
#include <vector>

union SDL_Event;

namespace vorel {

struct SDLViewEvent {
    enum class Kind { FrameChange, Touches, Wheel };

    Kind kind { Kind::Touches };
    CGRect frame; // FrameChange: the window's new bounds
    UITouchPhase phase { UITouchPhase::Began }; // Touches
    std::vector<UITouch> touches;
    CGPoint pointer; // Wheel: where the pointer is
    CGSize wheelSteps; // Wheel: steps turned, positive up and to the left
};

class SDLInputTranslator {
public:
    // The mouse's touch identifier; fingers get their SDL id plus one.
    static constexpr int64_t mouseTouchIdentifier = 0;

    // `windowSize` in points: fingers arrive as fractions of it.
    explicit SDLInputTranslator(CGSize windowSize)
        : m_windowSize(windowSize)
    {
    }

    // The view event of `event`, or none when it means nothing to the views.
    std::optional<SDLViewEvent> translate(const SDL_Event& event);

private:
    CGSize m_windowSize;
    bool m_mouseDown { false };
};

} // namespace vorel
