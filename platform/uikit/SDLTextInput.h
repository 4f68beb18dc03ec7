// SDLTextInput: the window's keyboard text for the first responder among the
// text views: SDL_TEXTINPUT is typed text, SDL_TEXTEDITING the input method's
// composition (marked text); Return, Backspace, Delete, Escape, the arrows,
// Home and End (with Shift or not) go up the responder chain from the first
// responder, which takes Return as the return key and the others as editing
// keys. Ctrl+A, C, X and V are the edit actions select all, copy, cut and
// paste, matched on the layout's letter, or on the physical key when the
// layout's symbol is not Latin (a Cyrillic layout), as browsers match them.
// A key the first responder took goes no further (not to the pages).
// SDL's text input is started while a text view is first responder and
// stopped otherwise, and the input method's candidate window is put at the
// caret (sync(), once per frame). A secure text view takes its characters
// without the input method, as UIKit's secure entry does: on X11 text input
// is stopped while it edits (no input method sees the keys or shows them)
// and each key press is read through the keyboard layout itself. When the
// kit ends a composition itself, the input method is told to drop it.
// REQUIRES: main thread only, with SDL's video initialised.
#pragma once

#include "platform/uikit/CGGeometry.h"

#include <optional>

union SDL_Event;

namespace vorel {

class SDLTextInput {
public:
    // Listens for the compositions the kit ends.
    SDLTextInput();
    ~SDLTextInput();
    SDLTextInput(const SDLTextInput&) = delete;
    SDLTextInput& operator=(const SDLTextInput&) = delete;

    // Whether `event` was text for the first responder (and was delivered).
    bool handle(const SDL_Event& event);
    // Starts or stops SDL's text input to match whether a text view is
    // editing through the input method, and tells SDL where the caret of the
    // one editing is.
    void sync();
    // Where the caret was last told to be (screen points), while one edits.
    std::optional<CGRect> inputRect() const { return m_inputRect; }

private:
    std::optional<CGRect> m_inputRect;
};

} // namespace vorel
