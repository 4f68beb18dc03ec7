// Routing SDL's keyboard text to the text view that is first responder, and
// its keys up the responder chain from there. Xlib's macros (None, Bool,
// Status) stay in this file, below its own includes.
#include "platform/uikit/SDLTextInput.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UITextInputView.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>
#include <xkbcommon/xkbcommon.h>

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

// The letter of a key pressed with Ctrl: the layout's symbol when it is
// ASCII (Dvorak's V is wherever Dvorak puts it), else the physical key's
// (a Cyrillic layout's М key is V), as browsers match shortcuts. Before,
// only the layout's symbol counted and Ctrl+V did nothing under a Cyrillic
// layout. Pinned by UITextEditingTest.TheEditActionsWorkUnderANonLatinLayout.
SDL_Keycode shortcutLetterOf(const SDL_Keysym& key)
{
    if (key.sym < 0x80)
        return key.sym;
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return SDLK_a + (key.scancode - SDL_SCANCODE_A);
    return key.sym;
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

// A layout whose letter is not Latin makes text of it even with Ctrl held
// (X11 gives "м" for Ctrl+V under a Cyrillic layout): the text event SDL
// queued right after the shortcut's key is dropped, as browsers type
// nothing with a shortcut.
void dropTextOfShortcut()
{
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT)
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
}

// Whether key presses can be read through the layout without SDL's text
// input (X11 hands its key events over); elsewhere a secure view keeps the
// input method rather than take no text.
bool readsKeysThroughLayout()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "x11";
}

// Whether `view` edits without the input method: a secure one, where keys can be read without it.
bool editsWithoutInputMethod(const UITextInputView& view)
{
    return view.isSecureTextEntry() && readsKeysThroughLayout();
}

// The text an X key press makes through the keyboard layout alone (its
// group and level from the modifiers), as no input method sees it: empty
// for a control character, a dead key or a shortcut (Ctrl or Alt held).
std::string layoutText(const XKeyEvent& press)
{
    if (press.state & (ControlMask | Mod1Mask))
        return {};
    XKeyEvent key = press;
    KeySym symbol = NoSymbol;
    char latin1[32];
    XLookupString(&key, latin1, sizeof latin1, &symbol, nullptr);
    char utf8[16];
    if (xkb_keysym_to_utf8(xkb_keysym_t(symbol), utf8, sizeof utf8) <= 0)
        return {};
    const std::string text(utf8);
    if (text.empty() || static_cast<unsigned char>(text[0]) < 0x20 || text == "\x7F")
        return {};
    return text;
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

SDLTextInput::SDLTextInput()
{
    // SDL's own call reaches the input methods that have one; X11's (XIM,
    // IBus, Fcitx) drop what they compose when text input stops, so it
    // stops and starts again.
    NotificationCenter::defaultCenter().addObserver(
        this, UITextInputView::compositionDidEndNotification, nullptr, [](const Notification&) {
            SDL_ClearComposition();
            if (!SDL_IsTextInputActive())
                return;
            SDL_StopTextInput();
            SDL_StartTextInput();
        });
}

SDLTextInput::~SDLTextInput()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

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
    case SDL_SYSWMEVENT: {
        // Only while a secure view edits with SDL's text input stopped.
        const SDL_SysWMmsg* message = event.syswm.msg;
        if (!message || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != KeyPress
            || !editsWithoutInputMethod(*view) || SDL_IsTextInputActive())
            return false;
        const std::string text = layoutText(message->msg.x11.event.xkey);
        if (text.empty())
            return false;
        view->insertText(text);
        return true;
    }
    case SDL_KEYDOWN: {
        const SDL_Keycode code = event.key.keysym.sym;
        const uint16_t modifiers = event.key.keysym.mod;
        if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT)) {
            if (!performEditAction(*view, shortcutLetterOf(event.key.keysym)))
                return false;
            dropTextOfShortcut();
            return true;
        }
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
    // A secure view's keys come as the window system's own events, read
    // through the layout (handle()), while no input method sees them. They
    // come always, so that keys pressed with the tap that focuses one,
    // before this runs, are not lost.
    if (readsKeysThroughLayout() && SDL_GetEventState(SDL_SYSWMEVENT) != SDL_ENABLE)
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    const bool secure = view && editsWithoutInputMethod(*view);
    // SDL may start text input by itself when its video starts: compare with SDL's own state.
    const bool composing = view && !secure;
    if (composing == bool(SDL_IsTextInputActive()))
        return;
    if (composing)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

} // namespace vorel
