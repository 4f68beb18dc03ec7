// Reading a framebuffer's colour back as an image: RGBA, 8 bits a channel,
// rows from the top down (GL's rows run bottom-up; images and PNG files run
// top-down).
#pragma once

#include <cstdint>
#include <vector>

namespace vorel {

// The colour of the bound framebuffer's rectangle (0, 0, width, height) into
// `pixels`, resized to fit; storage it already has is reused. With
// `storedTopDown`, the framebuffer's row 0 is already the top of the image (a
// texture a 2D canvas drew) and the rows keep their order.
// REQUIRES: a context is current, GL_PACK_ALIGNMENT is 4 and both sides are
// at least 1. Callers in the platform layer restore what they bound.
void readPixelsTopDown(int width, int height, std::vector<uint8_t>& pixels, bool storedTopDown = false);

inline std::vector<uint8_t> readPixelsTopDown(int width, int height)
{
    std::vector<uint8_t> pixels;
    readPixelsTopDown(width, height, pixels);
    return pixels;
}

} // namespace vorel
