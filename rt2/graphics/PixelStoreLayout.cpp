// Sizes are checked with __builtin_mul_overflow and compared by subtraction so
// that no script value can wrap them into something small.
#include "rt2/graphics/PixelStoreLayout.h"

#include <limits>

namespace vorel {

namespace {

// Lengths stop at 2^63 - 1, so that each one also fits a signed 64-bit integer.
constexpr uint64_t maxLength = uint64_t(std::numeric_limits<int64_t>::max());

} // namespace

uint32_t formatComponents(GLenum format)
{
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
        return 1;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
        return 3;
    case GL_RGBA:
        return 4;
    default:
        // 0 doubles as the unknown-format signal that uploadBytesPerPixel tests for.
        return 0;
    }
}

uint32_t uploadBytesPerPixel(GLenum format, GLenum type)
{
    const uint32_t components = formatComponents(format);
    if (!components)
        return 0;
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return components;
    case GL_FLOAT:
        return components * 4;
    // A packed type holds the whole pixel in 16 bits, so the component count does not multiply it.
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_5_6_5:
        return 2;
    default:
        return 0;
    }
}

bool isPixelStoreAlignment(int64_t alignment)
{
    return alignment == 1 || alignment == 2 || alignment == 4 || alignment == 8;
}

std::optional<uint64_t> paddedRowBytes(int64_t width, uint64_t bytesPerPixel, uint32_t alignment)
{
    uint64_t row = 0;
    // The alignment is checked before it is used: 0 would wrap alignment - 1 and divide by zero
    // below.
    if (width < 0 || !isPixelStoreAlignment(alignment) || __builtin_mul_overflow(uint64_t(width), bytesPerPixel, &row)
        || row > maxLength - (alignment - 1))
        return std::nullopt;
    // Five 3-byte pixels at alignment 4: 15 + 3 = 18, and 18 / 4 * 4 = 16.
    return (row + alignment - 1) / alignment * alignment;
}

std::optional<uint64_t> pixelRectByteLength(int64_t width, int64_t height, uint64_t bytesPerPixel, uint32_t alignment)
{
    if (width < 0 || height < 0)
        return std::nullopt;
    const std::optional<uint64_t> padded = paddedRowBytes(width, bytesPerPixel, alignment);
    if (!padded)
        return std::nullopt;
    // Tested after the padding, so an empty rectangle with a bad alignment still gives none; it
    // also keeps height - 1 from going negative.
    if (width == 0 || height == 0)
        return 0;
    const uint64_t row = uint64_t(width) * bytesPerPixel; // cannot overflow: padded did not
    uint64_t leading = 0;
    // 5 x 3 pixels of 3 bytes at alignment 4 take 16 * 2 + 15 = 47 bytes. row is at most maxLength
    // here, so the subtraction cannot wrap.
    if (__builtin_mul_overflow(*padded, uint64_t(height - 1), &leading) || leading > maxLength - row)
        return std::nullopt;
    return leading + row;
}

} // namespace vorel
