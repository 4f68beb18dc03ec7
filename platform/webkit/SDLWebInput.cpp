// SDL's wheel and keys for web views. SDL's window coordinates are the
// screen's points (as for touches); SDL's key codes of printable keys are
// their characters, which are also their X key symbols.
#include "platform/webkit/SDLWebInput.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITextInputView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/WKWebView.h"
#include "rt2/base/MainThread.h"

#include <SDL2/SDL.h>

namespace vorel {

// Routes SDL's mouse and key events to web views. handle() is the entry point: a button press only
// remembers the web view under it, and later keys go to that view once keysymOf() has translated
// them. The wheel instead finds its view anew through webViewAt() for each event. The remembered
// view is held weakly, so its destruction simply ends key delivery.
std::optional<uint32_t> SDLWebInput::keysymOf(int32_t keycode, uint16_t modifiers)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (keycode >= 0x20 && keycode < 0x7f) {
        const bool shifted = (modifiers & KMOD_SHIFT) != 0;
        // Shift and Caps Lock cancel out: 'a' (0x61) becomes 'A' (0x41) with either one, but stays
        // 'a' with both.
        if (keycode >= 'a' && keycode <= 'z' && shifted != ((modifiers & KMOD_CAPS) != 0))
            return uint32_t(keycode - 'a' + 'A');
        return uint32_t(keycode);
    }
    struct Special {
        int32_t sdl;
        uint32_t x;
    };
    static constexpr Special specials[] = {
        { SDLK_RETURN, 0xff0d },
        { SDLK_KP_ENTER, 0xff8d },
        { SDLK_BACKSPACE, 0xff08 },
        { SDLK_TAB, 0xff09 },
        { SDLK_ESCAPE, 0xff1b },
        { SDLK_DELETE, 0xffff },
        { SDLK_HOME, 0xff50 },
        { SDLK_END, 0xff57 },
        { SDLK_PAGEUP, 0xff55 },
        { SDLK_PAGEDOWN, 0xff56 },
        { SDLK_LEFT, 0xff51 },
        { SDLK_UP, 0xff52 },
        { SDLK_RIGHT, 0xff53 },
        { SDLK_DOWN, 0xff54 },
    };
    for (const Special& special : specials) {
        if (special.sdl == keycode)
            return special.x;
    }
    // Keys outside the table, such as the function keys, are left for others to handle.
    return std::nullopt;
}

WKWebView* SDLWebInput::webViewAt(CGPoint point, CGPoint& inView)
{
    auto [window, hit] = UIApplication::sharedApplication().hitTestWindows(point);
    // The hit may be a view inside the web view, so its ancestors are searched too. Without a hit
    // the loop does not run and window is not used.
    for (UIView* view = hit; view; view = view->superview()) {
        if (auto* webView = dynamic_cast<WKWebView*>(view)) {
            // Screen to window first: point (110, 60) in a window at (10, 20) becomes (100, 40).
            inView = webView->convertPointFromRoot({ point.x - window->frame().x, point.y - window->frame().y });
            return webView;
        }
    }
    return nullptr;
}

bool SDLWebInput::handle(const SDL_Event& event)
{
    VOREL_ASSERT_MAIN_THREAD();
    CGPoint inView;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
        WKWebView* view = webViewAt({ float(event.button.x), float(event.button.y) }, inView);
        // A press outside every web view clears the target.
        m_keyView = view ? weakPtrTo(*view) : WeakPtr<WKWebView>();
        return false;
    }
    case SDL_MOUSEWHEEL: {
        WKWebView* view = webViewAt({ float(event.wheel.mouseX), float(event.wheel.mouseY) }, inView);
        if (!view)
            return false;
        // SDL's positive y is away from the user: the page scrolls up.
        const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
        // One notch away from the user (y = 1) gives dy = -1; with a flipped wheel the same y
        // gives +1.
        view->scrollWheel(inView, sign * float(event.wheel.x), -sign * float(event.wheel.y));
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        WKWebView* keyView = m_keyView.get();
        if (!keyView || UITextInputView::firstResponder())
            return false;
        const auto keysym = keysymOf(event.key.keysym.sym, event.key.keysym.mod);
        if (!keysym)
            return false;
        if (event.type == SDL_KEYDOWN)
            keyView->keyDown(*keysym);
        else
            keyView->keyUp(*keysym);
        return true;
    }
    default:
        return false;
    }
}

} // namespace vorel
