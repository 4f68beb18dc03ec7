// Pixel blocks handed out by the image codecs, and the in-place transforms that
// texture uploads need: premultiplied alpha, vertical flips and the 16-bit packed
// GL pixel types. Blocks come from the C allocator. Thread-safe (no shared state).
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorel {

// Frees a pixel block from the codecs; null is accepted.
void freeImagePixels(void* pixels);

struct ImagePixelsDeleter {
    void operator()(uint8_t* pixels) const { freeImagePixels(pixels); }
};
// Rows top to bottom without padding.
using ImagePixelBlock = std::unique_ptr<uint8_t[], ImagePixelsDeleter>;

// Allocates width x height x bytesPerPixel bytes; null (with a logged error) when
// a size is not positive or the product overflows or passes maxImagePixelBytes.
ImagePixelBlock allocateImagePixels(int32_t width, int32_t height, int32_t bytesPerPixel);
// Largest pixel block the codecs make (1 GiB): far above any texture a device
// can hold, far below what would exhaust the process.
inline constexpr size_t maxImagePixelBytes = size_t { 1 } << 30;
// width x height x bytesPerPixel, or 0 when a value is not positive, the product
// overflows, or it exceeds maxImagePixelBytes.
size_t checkedImageByteCount(int64_t width, int64_t height, int64_t bytesPerPixel);

// Multiplies each colour of RGBA pixels by its alpha: c becomes (c x (a + 1)) >> 8.
// Rows are width x 4 bytes rounded up to `rowAlignment` (1, 2, 4 or 8).
// `source` and `destination` may be the same block.
void premultiplyAlpha(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t rowAlignment);
// Writes the rows of `source` to `destination` bottom up; both may be the same block.
void flipRowsVertically(uint8_t* destination, const uint8_t* source, size_t rowBytes, size_t rowCount);
// Packs 8-bit pixels into 16-bit words of `type` (GL_UNSIGNED_SHORT_4_4_4_4 and
// _5_5_5_1 need 4 channels, _5_6_5 needs 3). Null for a wrong channel count (logged)
// or any other type.
ImagePixelBlock convert_pixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, GLenum type);
// Channel count of a GL pixel format: 1 to 4, or 0 (logged) for an unknown one.
int32_t bytesPerPixelForFormat(GLenum format);

} // namespace vorel
