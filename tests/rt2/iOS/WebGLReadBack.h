// What a WebGL context drew, read back for tests on a square canvas of `size`
// pixels: RGBA rows, bottom row first, as the context holds them now (nothing
// is flushed first).
#pragma once

#include "rt2/graphics/WebGLRenderingContext.h"

#include <GLES2/gl2.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorel::test {

inline std::vector<uint8_t> readWebGLPixels(WebGLRenderingContext& gl, int size)
{
    gl.makeCurrent();
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The pixel at (x, y) from the bottom left of what readWebGLPixels gave; all
// zero when it gave nothing.
inline std::array<uint8_t, 4> pixelOf(const std::vector<uint8_t>& pixels, int size, int x, int y)
{
    if (pixels.empty())
        return {};
    const size_t offset = (size_t(y) * size_t(size) + size_t(x)) * 4;
    return { pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3] };
}

} // namespace vorel::test
