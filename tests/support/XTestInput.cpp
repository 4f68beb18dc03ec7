// Xlib's macros (None, Bool, Status) stay in this file.
#include "tests/support/XTestInput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cstdlib>

namespace vorel::test {

namespace {

// Sends synthetic pointer and key events and resize requests over an X connection of its own,
// separate from the one SDL uses. The pointer methods add the window position that SDL reports to
// the caller's content coordinates, because XTest places the pointer relative to the root window.
// Requests collect in Xlib's output buffer, so each input path ends with a flush. Nothing waits
// for the window to handle them. Without a display or XTest, the input methods do nothing.
Display* display(void* handle)
{
    return static_cast<Display*>(handle);
}

} // namespace

XTestInput::XTestInput(const std::string& name)
    : m_display(XOpenDisplay(name.c_str()))
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    m_available = m_display && XTestQueryExtension(display(m_display), &eventBase, &errorBase, &major, &minor);
}

XTestInput::~XTestInput()
{
    // Tests the handle, not m_available: a server without XTest still leaves an open connection to
    // close.
    if (m_display)
        XCloseDisplay(display(m_display));
}

void XTestInput::click(SDL_Window* window, int x, int y)
{
    if (!m_available || !window)
        return;
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    // The move comes first because button events carry no position and land wherever the pointer
    // is. Screen -1 means the screen the pointer is already on.
    XTestFakeMotionEvent(display(m_display), -1, left + x, top + y, CurrentTime);
    XTestFakeButtonEvent(display(m_display), 1, True, CurrentTime);
    XTestFakeButtonEvent(display(m_display), 1, False, CurrentTime);
    XFlush(display(m_display));
}

void XTestInput::drag(SDL_Window* window, int x, int y, int dx, int dy, int steps)
{
    if (!m_available || !window || steps <= 0)
        return;
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    Display* d = display(m_display);
    XTestFakeMotionEvent(d, -1, left + x, top + y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    // Apart in time, so that the window sees each move.
    constexpr unsigned long stepDelayMs = 15;
    // Each point is computed from the start, not from the previous point, so rounding does not add
    // up and the last move lands exactly on the end: dx = 10 in 3 steps gives offsets 3, 6 and 10.
    for (int step = 1; step <= steps; ++step)
        XTestFakeMotionEvent(d, -1, left + x + dx * step / steps, top + y + dy * step / steps, stepDelayMs);
    XTestFakeButtonEvent(d, 1, False, stepDelayMs);
    XFlush(d);
}

void XTestInput::wheel(SDL_Window* window, int x, int y, int stepsAcross, int stepsDown)
{
    if (!m_available || !window)
        return;
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    Display* d = display(m_display);
    XTestFakeMotionEvent(d, -1, left + x, top + y, CurrentTime);
    // X's wheel buttons: 4 up, 5 down, 6 left, 7 right; one press and release per click.
    const auto turn = [d](unsigned towards, unsigned away, int steps) {
        // The sign picks the button and the magnitude the number of clicks: stepsDown = -2 clicks
        // button 5 twice, and 0 sends nothing.
        for (int step = 0; step < std::abs(steps); ++step) {
            XTestFakeButtonEvent(d, steps > 0 ? towards : away, True, CurrentTime);
            XTestFakeButtonEvent(d, steps > 0 ? towards : away, False, CurrentTime);
        }
    };
    turn(4, 5, stepsDown);
    turn(6, 7, stepsAcross);
    XFlush(d);
}

void XTestInput::resize(SDL_Window* window, int width, int height)
{
    SDL_SysWMinfo info;
    // SDL reads this version to know the struct's layout, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (!m_available || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XResizeWindow(display(m_display), info.info.x11.window, unsigned(width), unsigned(height));
    XFlush(display(m_display));
}

void XTestInput::pressKey(const char* name)
{
    pressKeyWith(nullptr, name);
}

void XTestInput::pressKeyWith(const char* modifier, const char* name)
{
    if (!m_available)
        return;
    Display* d = display(m_display);
    const KeySym symbol = XStringToKeysym(name);
    const KeyCode code = XKeysymToKeycode(d, symbol);
    // A keysym on the key's second level (an upper-case letter) takes Shift.
    const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != symbol && XkbKeycodeToKeysym(d, code, 0, 1) == symbol;
    KeyCode held[2] {};
    size_t count = 0;
    if (modifier)
        held[count++] = XKeysymToKeycode(d, XStringToKeysym(modifier));
    if (shifted)
        held[count++] = XKeysymToKeycode(d, XK_Shift_L);
    for (size_t i = 0; i < count; ++i)
        XTestFakeKeyEvent(d, held[i], True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    // Released in the reverse of the order they were pressed, after the key itself is up.
    for (size_t i = count; i > 0; --i)
        XTestFakeKeyEvent(d, held[i - 1], False, CurrentTime);
    XFlush(d);
}

} // namespace vorel::test
