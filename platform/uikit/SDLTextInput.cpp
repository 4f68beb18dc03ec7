// Routing SDL's keyboard text to the text view that is first responder, and
// its keys up the responder chain from there.
#include "platform/uikit/SDLTextInput.h"

#include "platform/uikit/UITextInputView.h"
#include "rt2/base/MainThread.h"

#include <SDL2/SDL.h>

namespace vorel {

bool SDLTextInput::handle(const SDL_Event& event)
{
    VOREL_ASSERT_MAIN_THREAD();
    UITextInputView* view = UITextInputView::firstResponder();
    if (!view)
        return false;
    switch (event.type) {
    case SDL_TEXTINPUT:
        view->insertText(event.text.text);
        return true;
    case SDL_TEXTEDITING:
        if (event.edit.text[0] || view->hasMarkedText())
            view->setMarkedText(event.edit.text);
        return true;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
            return view->pressKey(UIKey::Return);
        if (event.key.keysym.sym == SDLK_BACKSPACE)
            return view->pressKey(UIKey::Backspace);
        if (event.key.keysym.sym == SDLK_ESCAPE)
            return view->pressKey(UIKey::Escape);
        return false;
    default:
        return false;
    }
}

void SDLTextInput::sync()
{
    VOREL_ASSERT_MAIN_THREAD();
    // SDL may start text input by itself when its video starts: compare with SDL's own state.
    const bool editing = UITextInputView::firstResponder() != nullptr;
    if (editing == bool(SDL_IsTextInputActive()))
        return;
    if (editing)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

} // namespace vorel
