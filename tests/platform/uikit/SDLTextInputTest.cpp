// SDL's keyboard for a secure field on X11, as the host's window meets it:
// SDL's text input (and with it any input method) is off while the field
// edits and on again once a plain field edits; the field's keys come as the
// X server's key events, read through the layout with their modifiers.
// Xlib's macros stay in this file, below its own includes.
#include "platform/uikit/SDLTextInput.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace vorel::test {
namespace {

// Before, a secure field edited through the input method like any other,
// whose candidate window could show the password.
TEST(SDLTextInput, ASecureFieldTakesItsKeysWithTheInputMethodOff)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display: " << display.failure();
    DisplayVariableScope named(display.name());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    {
        UIWindow window(CGRect { 0, 0, 375, 300 });
        UITextField password(CGRect { 20, 20, 300, 40 });
        UITextField name(CGRect { 20, 80, 300, 40 });
        password.setSecureTextEntry(true);
        window.addSubview(&password);
        window.addSubview(&name);
        window.makeKeyAndVisible();
        // The X server's press of the key of `key` with `state` held, as SDL hands it over.
        const auto press = [x](const char* key, unsigned state) {
            SDL_SysWMmsg message {};
            SDL_VERSION(&message.version);
            message.subsystem = SDL_SYSWM_X11;
            XKeyEvent& keyEvent = message.msg.x11.event.xkey;
            keyEvent.type = KeyPress;
            keyEvent.display = x;
            keyEvent.keycode = XKeysymToKeycode(x, XStringToKeysym(key));
            keyEvent.state = state;
            SDL_Event event {};
            event.type = SDL_SYSWMEVENT;
            event.syswm.msg = &message;
            return SDLTextInput().handle(event);
        };
        SDLTextInput input;

        password.becomeFirstResponder();
        input.sync();
        EXPECT_FALSE(SDL_IsTextInputActive()) << "no input method while the password edits";
        EXPECT_TRUE(press("s", ShiftMask));
        EXPECT_TRUE(press("e", 0));
        EXPECT_TRUE(press("1", ShiftMask)) << "Shift's level of the key";
        EXPECT_FALSE(press("a", ControlMask)) << "a shortcut types nothing";
        EXPECT_FALSE(press("Return", 0)) << "nor a control key";
        EXPECT_EQ(password.text(), "Se!");

        name.becomeFirstResponder();
        input.sync();
        EXPECT_TRUE(SDL_IsTextInputActive()) << "on again for a plain field";
        EXPECT_FALSE(press("x", 0)) << "a plain field takes SDL's text, not the key event";
        EXPECT_EQ(name.text(), "");
        name.resignFirstResponder();
        input.sync();
    }
    XCloseDisplay(x);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

} // namespace
} // namespace vorel::test
