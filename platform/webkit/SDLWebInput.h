// SDLWebInput: the window's wheel and keys for the web views (touches reach
// them as they reach every view). The wheel goes to the web view under the
// pointer; keys go to the web view the last click landed on, until a click
// lands elsewhere, and never while a text field is being edited.
// REQUIRES: main thread only, with SDL's video initialised.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "rt2/base/WeakPtr.h"

#include <cstdint>
#include <memory>
#include <optional>

union SDL_Event;

namespace vorel {

class WKWebView;

class SDLWebInput {
public:
    // Whether `event` was for a web view (and was delivered). A click is
    // never taken: it goes on to the views as a touch.
    bool handle(const SDL_Event& event);

    // The X key symbol of an SDL key code with its modifiers; none for keys
    // pages do not take.
    static std::optional<uint32_t> keysymOf(int32_t keycode, uint16_t modifiers);

private:
    // The web view at `point` (screen points) in the topmost window taking it.
    static WKWebView* webViewAt(CGPoint point, CGPoint& inView);

    WeakPtr<WKWebView> m_keyView;
};

} // namespace vorel
