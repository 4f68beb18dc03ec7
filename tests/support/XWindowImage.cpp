// Xlib's headers define macros (None, Status, Bool) that clash with other
// code, so they stay in this file.
#include "tests/support/XWindowImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <bit>

namespace vorel::test {

namespace {

// Reads a window's pixels back from the X server and repacks them as three bytes each, red, green,
// blue, whatever pixel layout the server uses. The colour masks of the returned image drive the
// conversion, one channel at a time. A separate lookup finds the SDL window to capture.
uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    // Scales the channel to 0..255 whatever its width: with mask 0xF800 the maximum is 31, so 31
    // becomes 255 and 16 becomes 131.
    return uint8_t(((pixel & mask) >> shift) * 255 / maximum);
}

} // namespace

XWindowImage captureXWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    Display* display = info.info.x11.display;
    // Waits until the server has processed the requests queued on SDL's connection, so that the
    // image includes them.
    XSync(display, False);
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes))
        return {};
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(attributes.width),
        unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    XWindowImage captured { attributes.width, attributes.height, {} };
    captured.rgb.reserve(size_t(captured.width) * size_t(captured.height) * 3);
    for (int y = 0; y < captured.height; ++y) {
        for (int x = 0; x < captured.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            captured.rgb.push_back(channel(pixel, image->red_mask));
            captured.rgb.push_back(channel(pixel, image->green_mask));
            captured.rgb.push_back(channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return captured;
}

SDL_Window* hostSdlWindow()
{
    SDL_Window* found = nullptr;
    // SDL numbers windows upwards from 1, so the last hit is the newest; ids above 255 are not
    // looked at.
    for (Uint32 id = 1; id < 256; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            found = window;
    }
    return found;
}

} // namespace vorel::test
