// The pixel formats an image's channel count maps to, as GL upload parameters.
// Thread-safe (constant table).
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace vorel {

struct PixelFormatInfo {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int32_t bitsPerPixel;
    bool compressed;
    bool hasAlpha;
};

// 1 -> 3 (luminance), 2 -> 4 (luminance-alpha), 3 -> 2 (RGB), 4 -> 1 (RGBA); 0 otherwise.
int32_t pixelFormatForChannels(int32_t channels);
// The row of format id 1 to 4; null for any other id.
const PixelFormatInfo* pixelFormatInfo(int32_t pixelFormat);

} // namespace vorel
