// SDLTextInput: the window's keyboard text for the first responder among the
// text views: SDL_TEXTINPUT is typed text, SDL_TEXTEDITING the input method's
// composition (marked text); Return, Backspace, Delete, Escape, the arrows,
// Home and End (with Shift or not) go up the responder chain from the first
// responder, which takes Return as the return key and the others as editing
// keys. Ctrl+A, C, X and V are the edit actions select all, copy, cut and
// paste. A key the first responder took goes no further (not to the pages).
// SDL's text input is started while a text view is first responder and
// stopped otherwise, and the input method's candidate window is put at the
// caret (sync(), once per frame).
// REQUIRES: main thread only, with SDL's video initialised.
#pragma once

#include "platform/uikit/CGGeometry.h"

#include <optional>

union SDL_Event;

namespace vorel {

class SDLTextInput {
public:
    // Whether `event` was text for the first responder (and was delivered).
    bool handle(const SDL_Event& event);
    // Starts or stops SDL's text input to match whether a text view is
    // editing, and tells SDL where the caret of the one editing is.
    void sync();
    // Where the caret was last told to be (screen points), while one edits.
    std::optional<CGRect> inputRect() const { return m_inputRect; }

private:
    std::optional<CGRect> m_inputRect;
};

} // namespace vorel
