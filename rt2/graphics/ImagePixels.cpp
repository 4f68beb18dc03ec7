/*
 * Allocates pixel blocks and rewrites pixels on the CPU in the layouts GL uploads take. Block
 * sizes go through one checked multiplication, so a block that exists has positive sizes and a
 * byte count within the limit, and convert_pixels relies on that for its loop. Premultiplying and
 * flipping allocate no pixel block: they write into memory the caller supplies, which must already
 * be large enough.
 */
#include "rt2/graphics/ImagePixels.h"

#include "rt2/base/Log.h"
#include "rt2/graphics/PixelStoreLayout.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorel {

namespace {

// In-place flips of rows up to this size use a stack array, so RGBA images up to 2048 pixels wide
// need no heap memory.
constexpr size_t stackRowBytes = 8192;

// Keeps the top bits of each channel, red in the highest. As 5_6_5, the pixel 255, 128, 0 gives 31
// << 11 | 32 << 5 | 0 = 0xFC00. In 5_5_5_1 any alpha above 0 sets the last bit. The default case
// never reads p[3], so three-channel pixels can use it.
uint16_t packPixel(const uint8_t* p, GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_SHORT_4_4_4_4:
        return static_cast<uint16_t>(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4));
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) | (p[3] ? 1 : 0));
    default:
        return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
    }
}

void swapRows(uint8_t* a, uint8_t* b, uint8_t* scratch, size_t rowBytes)
{
    memcpy(scratch, a, rowBytes);
    memcpy(a, b, rowBytes);
    memcpy(b, scratch, rowBytes);
}

} // namespace

void freeImagePixels(void* pixels)
{
    free(pixels);
}

size_t checkedImageByteCount(int64_t width, int64_t height, int64_t bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    int64_t pixels = 0;
    int64_t bytes = 0;
    // Each product is checked before it is used, so a wrapped value cannot slip under the limit
    // below. A block of exactly the limit passes: 16384 x 16384 x 4 is 1 GiB.
    if (__builtin_mul_overflow(width, height, &pixels) || __builtin_mul_overflow(pixels, bytesPerPixel, &bytes))
        return 0;
    if (static_cast<uint64_t>(bytes) > maxImagePixelBytes)
        return 0;
    return static_cast<size_t>(bytes);
}

ImagePixelBlock allocateImagePixels(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    size_t bytes = checkedImageByteCount(width, height, bytesPerPixel);
    if (!bytes) {
        log(LogLevel::Error, "Image: refused pixel block of %d x %d x %d", width, height, bytesPerPixel);
        return nullptr;
    }
    // malloc pairs with the free in freeImagePixels, which the block's deleter calls. When malloc
    // itself fails the result is null without a log line.
    return ImagePixelBlock(static_cast<uint8_t*>(malloc(bytes)));
}

void premultiplyAlpha(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t rowAlignment)
{
    if (width <= 0 || height <= 0 || !source || !destination)
        return;
    size_t alignment = rowAlignment > 0 ? static_cast<size_t>(rowAlignment) : 1;
    size_t pixelBytes = static_cast<size_t>(width) * 4;
    // Rounds the row up to the alignment: 3 pixels are 12 bytes, and an alignment of 8 gives a
    // stride of 16. Without padding the whole image is handled as one run; with padding each row
    // is its own run, so the padding bytes are never touched.
    size_t stride = (pixelBytes + alignment - 1) / alignment * alignment;
    size_t runs = stride == pixelBytes ? 1 : static_cast<size_t>(height);
    size_t pixelsPerRun = stride == pixelBytes ? pixelBytes / 4 * static_cast<size_t>(height) : pixelBytes / 4;
    for (size_t run = 0; run < runs; ++run) {
        const uint8_t* in = source + run * stride;
        uint8_t* out = destination + run * stride;
        for (size_t i = 0; i < pixelsPerRun; ++i, in += 4, out += 4) {
            // The extra 1 turns alpha 255 into a factor of 256, which leaves opaque colours
            // unchanged, while alpha 0 still gives 0. A colour of 200 at alpha 128 becomes 200 x
            // 129 >> 8 = 100.
            unsigned factor = in[3] + 1u;
            out[0] = static_cast<uint8_t>((in[0] * factor) >> 8);
            out[1] = static_cast<uint8_t>((in[1] * factor) >> 8);
            out[2] = static_cast<uint8_t>((in[2] * factor) >> 8);
            out[3] = in[3];
        }
    }
}

void flipRowsVertically(uint8_t* destination, const uint8_t* source, size_t rowBytes, size_t rowCount)
{
    if (!destination || !source || !rowBytes || rowCount < 2) {
        // A single row has nothing to reverse, but a separate destination must still receive it.
        if (destination && source && destination != source && rowCount == 1)
            memcpy(destination, source, rowBytes);
        return;
    }
    // Only equal pointers count as in place; blocks that overlap partly would break the memcpy
    // calls.
    if (destination != source) {
        for (size_t row = 0; row < rowCount; ++row)
            memcpy(destination + row * rowBytes, source + (rowCount - 1 - row) * rowBytes, rowBytes);
        return;
    }
    std::array<uint8_t, stackRowBytes> stackRow;
    std::vector<uint8_t> heapRow;
    uint8_t* scratch = stackRow.data();
    if (rowBytes > stackRowBytes) {
        heapRow.resize(rowBytes);
        scratch = heapRow.data();
    }
    // The indexes close in from both ends, so with an odd row count the middle row stays where it
    // is.
    for (size_t top = 0, bottom = rowCount - 1; top < bottom; ++top, --bottom)
        swapRows(destination + top * rowBytes, destination + bottom * rowBytes, scratch, rowBytes);
}

ImagePixelBlock convert_pixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, GLenum type)
{
    const char* typeName = nullptr;
    int32_t needed = 0;
    switch (type) {
    case GL_UNSIGNED_SHORT_4_4_4_4:
        typeName = "GL_UNSIGNED_SHORT_4_4_4_4";
        needed = 4;
        break;
    case GL_UNSIGNED_SHORT_5_5_5_1:
        typeName = "GL_UNSIGNED_SHORT_5_5_5_1";
        needed = 4;
        break;
    case GL_UNSIGNED_SHORT_5_6_5:
        typeName = "GL_UNSIGNED_SHORT_5_6_5";
        needed = 3;
        break;
    default:
        return nullptr;
    }
    if (channels != needed) {
        log(LogLevel::Error, "convert_pixels failed: %s with %d components", typeName, channels);
        return nullptr;
    }
    if (!pixels)
        return nullptr;
    ImagePixelBlock block = allocateImagePixels(width, height, 2);
    if (!block)
        return nullptr;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint8_t* out = block.get();
    for (size_t i = 0; i < count; ++i, pixels += channels, out += 2) {
        uint16_t word = packPixel(pixels, type);
        // The word is stored in the machine's own byte order, which is how GL reads packed 16-bit
        // types.
        memcpy(out, &word, sizeof word);
    }
    return block;
}

int32_t bytesPerPixelForFormat(GLenum format)
{
    const uint32_t components = formatComponents(format);
    if (!components)
        log(LogLevel::Warning, "Image: unhandled format %x", format);
    return int32_t(components);
}

} // namespace vorel
