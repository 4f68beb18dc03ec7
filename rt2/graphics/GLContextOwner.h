// GLContextOwner: the rendering context that draws into a GLContext's default
// framebuffer. The GL context reads its viewport and scissor box, in canvas
// pixels as the script last set them, to map them onto the screen.
#pragma once

#include <cstdint>

namespace vorel {

struct GLBox {
    int32_t x { 0 };
    int32_t y { 0 };
    int32_t width { 0 };
    int32_t height { 0 };

    friend bool operator==(const GLBox&, const GLBox&) = default;
};

// `box` in canvas pixels mapped onto the screen with the ScreenMetrics scale
// and offset (each value clamped into 32 bits).
GLBox mapCanvasBoxToScreen(const GLBox& box);

class GLContextOwner {
public:
    virtual GLBox viewportBox() const = 0;
    virtual GLBox scissorBox() const = 0;

protected:
    ~GLContextOwner() = default;
};

} // namespace vorel
