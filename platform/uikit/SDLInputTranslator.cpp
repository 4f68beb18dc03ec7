/*
 * Turns one SDL event into at most one view event: a new window frame, a touch or a wheel turn.
 * Two things carry over between calls: the window size, which scales later finger positions, and
 * whether the left button is down, which decides if mouse motion is a touch move. Events therefore
 * need to arrive in the order they happened.
 */
#include "platform/uikit/SDLInputTranslator.h"
#include "rt2/base/MainThread.h"

#include <SDL2/SDL.h>

namespace vorel {

namespace {

// SDL stamps events in milliseconds since its start.
SDLViewEvent touchEvent(UITouchPhase phase, int64_t identifier, float x, float y, uint32_t timestampMs)
{
    SDLViewEvent viewEvent;
    viewEvent.phase = phase;
    // Milliseconds become seconds: 1500 gives 1.5.
    viewEvent.touches.push_back({ identifier, { x, y }, timestampMs / 1000.0 });
    return viewEvent;
}

} // namespace

std::optional<SDLViewEvent> SDLInputTranslator::translate(const SDL_Event& event)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (event.type) {
    case SDL_WINDOWEVENT: {
        if (event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED)
            return std::nullopt;
        m_windowSize = { float(event.window.data1), float(event.window.data2) };
        SDLViewEvent frameChange;
        frameChange.kind = SDLViewEvent::Kind::FrameChange;
        frameChange.frame = { 0, 0, m_windowSize.width, m_windowSize.height };
        return frameChange;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return std::nullopt;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // A press while already pressed, or a release with no press seen, is dropped, so the mouse
        // touch alternates strictly between Began and Ended.
        if (down == m_mouseDown)
            return std::nullopt;
        m_mouseDown = down;
        return touchEvent(down ? UITouchPhase::Began : UITouchPhase::Ended, mouseTouchIdentifier, float(event.button.x),
            float(event.button.y), event.button.timestamp);
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown)
            return std::nullopt;
        return touchEvent(UITouchPhase::Moved, mouseTouchIdentifier, float(event.motion.x), float(event.motion.y),
            event.motion.timestamp);
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID)
            return std::nullopt;
        // SDL counts right and away from the user as positive; "flipped" wheels report the other way.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        SDLViewEvent wheel;
        wheel.kind = SDLViewEvent::Kind::Wheel;
        wheel.pointer = { float(event.wheel.mouseX), float(event.wheel.mouseY) };
        // Only the horizontal sign is turned, since the view event counts left as positive: one
        // step right gives a width of -1, or 1 on a flipped wheel.
        wheel.wheelSteps = { -event.wheel.preciseX * flip, event.wheel.preciseY * flip };
        return wheel;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const UITouchPhase phase = event.type == SDL_FINGERDOWN ? UITouchPhase::Began
            : event.type == SDL_FINGERUP                        ? UITouchPhase::Ended
                                                                : UITouchPhase::Moved;
        // Adding one keeps a finger with SDL id 0 apart from the mouse's identifier 0. In an 800
        // by 600 window a finger at (0.5, 0.25) lands at (400, 150).
        return touchEvent(phase, int64_t(event.tfinger.fingerId) + 1, event.tfinger.x * m_windowSize.width,
            event.tfinger.y * m_windowSize.height, event.tfinger.timestamp);
    }
    default:
        return std::nullopt;
    }
}

} // namespace vorel
