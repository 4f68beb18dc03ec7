// The window's keys as the page's key symbols, and where keys go without a
// display: only to a web view clicked last, never while a text field edits.
#include "platform/webkit/SDLWebInput.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/WKWebView.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// Checks the mapping from keys to symbols, then feeds one SDLWebInput a sequence of made-up clicks
// and key presses. The result of handle tells whether the event was taken; a click is not taken,
// yet decides where later keys go. Each expectation therefore rests on the events before it, and
// their order matters.
TEST(SDLWebInput, KeysBecomeTheirXKeySymbols)
{
    // Shift and caps lock each raise a letter and together cancel out, giving 'a' again; shift
    // leaves '1' as it is. An empty symbol marks a key that has none for the page.
    struct {
        int32_t keycode;
        uint16_t modifiers;
        std::optional<uint32_t> keysym;
    } cases[] = {
        { SDLK_a, KMOD_NONE, 'a' },
        { SDLK_a, KMOD_LSHIFT, 'A' },
        { SDLK_a, KMOD_CAPS, 'A' },
        { SDLK_a, KMOD_CAPS | KMOD_RSHIFT, 'a' },
        { SDLK_1, KMOD_LSHIFT, '1' },
        { SDLK_SPACE, KMOD_NONE, ' ' },
        { SDLK_RETURN, KMOD_NONE, 0xff0d },
        { SDLK_BACKSPACE, KMOD_NONE, 0xff08 },
        { SDLK_LEFT, KMOD_NONE, 0xff51 },
        { SDLK_PAGEDOWN, KMOD_NONE, 0xff56 },
        { SDLK_F5, KMOD_NONE, std::nullopt },
        { SDLK_LCTRL, KMOD_NONE, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keycode << " mod " << c.modifiers);
        EXPECT_EQ(c.keysym, SDLWebInput::keysymOf(c.keycode, c.modifiers));
    }
}

SDL_Event keyDown(SDL_Keycode key)
{
    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event clickAt(int x, int y)
{
    SDL_Event event {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.x = x;
    event.button.y = y;
    return event;
}

TEST(SDLWebInput, KeysGoToTheWebViewClickedLastOnly)
{
    const char* display = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may not stay valid once the environment changes;
    // afterwards the pointer is only tested for null.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    UIWindow window({ 0, 0, 400, 300 });
    window.makeKeyAndVisible();
    WKWebView webView({ 10, 10, 200, 200 });
    UITextField field({ 250, 10, 100, 30 });
    window.addSubview(&webView);
    window.addSubview(&field);
    SDLWebInput input;

    EXPECT_FALSE(input.handle(keyDown(SDLK_a))) << "no web view clicked yet";
    // Inside the web view, which spans 10 to 210 both ways: the click is passed on but gives that
    // view the keys.
    EXPECT_FALSE(input.handle(clickAt(50, 50)));
    EXPECT_TRUE(input.handle(keyDown(SDLK_a)));
    EXPECT_FALSE(input.handle(keyDown(SDLK_F5))) << "a key pages do not take";
    field.becomeFirstResponder();
    EXPECT_FALSE(input.handle(keyDown(SDLK_a))) << "the text field being edited takes the keys";
    // The view clicked earlier gets the keys back without another click.
    field.resignFirstResponder();
    EXPECT_TRUE(input.handle(keyDown(SDLK_a)));
    // Right of the web view's edge at 210 and below the text field's at 40, so it hits neither.
    EXPECT_FALSE(input.handle(clickAt(300, 200)));
    EXPECT_FALSE(input.handle(keyDown(SDLK_a))) << "a click elsewhere takes the keys away";
    {
        // Lies from y 220 to 300, clear of the first web view, and is destroyed at the end of the
        // block while it still has the keys.
        WKWebView shortLived({ 0, 220, 400, 80 });
        window.addSubview(&shortLived);
        EXPECT_FALSE(input.handle(clickAt(100, 250)));
        EXPECT_TRUE(input.handle(keyDown(SDLK_a)));
    }
    EXPECT_FALSE(input.handle(keyDown(SDLK_a))) << "a web view that is gone";
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
} // namespace vorel::test
