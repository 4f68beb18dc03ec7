// What the X server shows in a window: a screenshot taken from the server,
// not from anything the program keeps, for tests of what a window shows.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace vorel::test {

struct XWindowImage {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> rgb; // rows from the top down
};

// The SDL window's content as the X server has it; empty (0 x 0) when the
// window is not an X11 window or the server gives no image.
XWindowImage captureXWindow(SDL_Window* window);

// The last SDL window this process opened (the host's one window); null
// headless.
SDL_Window* hostSdlWindow();

} // namespace vorel::test
