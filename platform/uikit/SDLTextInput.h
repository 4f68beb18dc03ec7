// SDLTextInput: the window's keyboard text for the first responder among the
// text views: SDL_TEXTINPUT is typed text, SDL_TEXTEDITING the input method's
// composition (marked text); Return, Backspace and Escape go up the responder
// chain from the first responder, which takes Return as the return key and
// Backspace as a deletion.
// SDL's text input is started while a text view is first responder and
// stopped otherwise (sync(), once per frame).
// REQUIRES: main thread only, with SDL's video initialised.
#pragma once

union SDL_Event;

namespace vorel {

class SDLTextInput {
public:
    // Whether `event` was text for the first responder (and was delivered).
    bool handle(const SDL_Event& event);
    // Starts or stops SDL's text input to match whether a text view is editing.
    void sync();
};

} // namespace vorel
