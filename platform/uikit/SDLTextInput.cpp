// Routing SDL's keyboard text to the text view that is first responder, and
// its keys up the responder chain from there.
#include "platform/uikit/SDLTextInput.h"

#include "platform/uikit/UITextInputView.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/MainThread.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <optional>

namespace vorel {

namespace {

std::optional<UIKey> keyOf(SDL_Keycode code)
{
    switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return UIKey::Return;
    case SDLK_BACKSPACE:
        return UIKey::Backspace;
    case SDLK_ESCAPE:
        return UIKey::Escape;
    case SDLK_DELETE:
        return UIKey::Delete;
    case SDLK_LEFT:
        return UIKey::Left;
    case SDLK_RIGHT:
        return UIKey::Right;
    case SDLK_UP:
        return UIKey::Up;
    case SDLK_DOWN:
        return UIKey::Down;
    case SDLK_HOME:
        return UIKey::Home;
    case SDLK_END:
        return UIKey::End;
    default:
        return std::nullopt;
    }
}

// Ctrl with A, C, X or V: the edit action it stands for.
bool performEditAction(UITextInputView& view, SDL_Keycode code)
{
    switch (code) {
    case SDLK_a:
        view.selectAll();
        return true;
    case SDLK_c:
        view.copy();
        return true;
    case SDLK_x:
        view.cut();
        return true;
    case SDLK_v:
        view.paste();
        return true;
    default:
        return false;
    }
}

// The caret of `view` (else the view) in screen points, where the input
// method's candidates open.
CGRect inputRectOf(UITextInputView& view)
{
    const CGRect local = view.caretRect().value_or(view.bounds());
    const CGRect inWindow = view.convertRectToWindow(local);
    const UIWindow* window = view.window();
    const CGPoint origin = window ? CGPoint { window->frame().x, window->frame().y } : CGPoint {};
    return { inWindow.x + origin.x, inWindow.y + origin.y, inWindow.width, inWindow.height };
}

} // namespace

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
    case SDL_KEYDOWN: {
        const SDL_Keycode code = event.key.keysym.sym;
        const uint16_t modifiers = event.key.keysym.mod;
        if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT))
            return performEditAction(*view, code);
        const std::optional<UIKey> key = keyOf(code);
        if (!key)
            return false;
        return view->pressKey(*key, (modifiers & KMOD_SHIFT) ? UIKeyModifierShift : UIKeyModifierNone);
    }
    default:
        return false;
    }
}

void SDLTextInput::sync()
{
    VOREL_ASSERT_MAIN_THREAD();
    UITextInputView* view = UITextInputView::firstResponder();
    const std::optional<CGRect> rect = view ? std::optional<CGRect>(inputRectOf(*view)) : std::nullopt;
    if (rect && rect != m_inputRect) {
        SDL_Rect caret { int(rect->x), int(rect->y), std::max(int(rect->width), 1), std::max(int(rect->height), 1) };
        SDL_SetTextInputRect(&caret);
    }
    m_inputRect = rect;
    // SDL may start text input by itself when its video starts: compare with SDL's own state.
    const bool editing = view != nullptr;
    if (editing == bool(SDL_IsTextInputActive()))
        return;
    if (editing)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

} // namespace vorel
