// Sizes follow the extensions' definitions: ETC1 stores 4 x 4 blocks of 8
// bytes; PVRTC stores at least an 8 x 8 (4 bits per pixel) or a 16 x 8 (2
// bits per pixel) image.
#include "rt2/graphics/CompressedTextureFormat.h"

#include <GLES2/gl2ext.h>
#include <algorithm>

namespace vorel {

namespace {

constexpr int32_t etc1ExtensionId = 20;
constexpr int32_t pvrtcExtensionId = 21;
// Far above any texture a device takes; keeps the products below in range.
constexpr int64_t maxCompressedSide = int64_t(1) << 24;

} // namespace

std::optional<int32_t> compressedFormatExtension(GLenum format)
{
    switch (format) {
    case GL_ETC1_RGB8_OES:
        return etc1ExtensionId;
    case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
    case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
    case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
    case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
        return pvrtcExtensionId;
    default:
        return std::nullopt;
    }
}

std::optional<uint64_t> compressedImageByteLength(GLenum format, int64_t width, int64_t height)
{
    if (width < 0 || height < 0 || width > maxCompressedSide || height > maxCompressedSide)
        return std::nullopt;
    const uint64_t w = uint64_t(width);
    const uint64_t h = uint64_t(height);
    switch (format) {
    case GL_ETC1_RGB8_OES:
        return (w + 3) / 4 * ((h + 3) / 4) * 8;
    case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
    case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
        return std::max<uint64_t>(w, 8) * std::max<uint64_t>(h, 8) / 2;
    case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
    case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
        return std::max<uint64_t>(w, 16) * std::max<uint64_t>(h, 8) / 4;
    default:
        return std::nullopt;
    }
}

} // namespace vorel
