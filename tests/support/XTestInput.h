// Input as the X server's own, through the XTest extension: clicks at a
// point of an SDL window, drags, wheel turns, key presses and a resize, for tests that drive a window the
// way a person would.
#pragma once

#include <string>

struct SDL_Window;

namespace vorel::test {

class XTestInput {
public:
    // Connects to the display `name` (":N").
    explicit XTestInput(const std::string& name);
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // False when the display cannot be opened or lacks XTest.
    bool isAvailable() const { return m_available; }
    // A left click at (x, y) of `window`'s content.
    void click(SDL_Window* window, int x, int y);
    // A left-button drag of `window`'s content from (x, y) by (dx, dy), in
    // `steps` moves, released at the end.
    void drag(SDL_Window* window, int x, int y, int dx, int dy, int steps);
    // Turns the mouse wheel over (x, y) of `window`'s content by `steps`
    // clicks (positive: towards the top or the left, as SDL counts): the
    // wheel's buttons 4 to 7.
    void wheel(SDL_Window* window, int x, int y, int stepsAcross, int stepsDown);
    // Resizes `window` to `width` × `height`, as a window manager does for
    // its user (the window hears it from the X server).
    void resize(SDL_Window* window, int width, int height);
    // Presses and releases the key of the keysym named `name` ("a", "X",
    // "BackSpace", "Return"), with Shift when the keysym needs it.
    void pressKey(const char* name);
    // The same while the key of the keysym `modifier` ("Control_L", "Shift_L") is held.
    void pressKeyWith(const char* modifier, const char* name);

private:
    void* m_display { nullptr };
    bool m_available { false };
};

} // namespace vorel::test
