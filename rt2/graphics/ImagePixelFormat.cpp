/*
 * Turns a channel count into a small format id, and that id into a row of GL upload parameters.
 * The ids are one-based positions in the table, which leaves 0 free to mean no format.
 */
#include "rt2/graphics/ImagePixelFormat.h"

#include <array>
#include <cstddef>

namespace vorel {

namespace {

// Row order fixes the ids: swapping two rows here without changing the switch below would pair a
// channel count with another format's parameters.
constexpr std::array<PixelFormatInfo, 4> formats = { {
    { GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true },
    { GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false },
    { GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false },
    { GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true },
} };

} // namespace

int32_t pixelFormatForChannels(int32_t channels)
{
    switch (channels) {
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
        return 2;
    case 4:
        return 1;
    default:
        return 0;
    }
}

const PixelFormatInfo* pixelFormatInfo(int32_t pixelFormat)
{
    if (pixelFormat < 1 || pixelFormat > static_cast<int32_t>(formats.size()))
        return nullptr;
    return &formats[static_cast<size_t>(pixelFormat - 1)];
}

} // namespace vorel
