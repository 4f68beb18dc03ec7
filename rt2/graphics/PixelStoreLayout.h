// PixelStoreLayout: the sizes of client pixel rectangles as GL reads them from
// (unpack) or writes them to (pack) script memory: components per format,
// bytes per pixel per type, and the byte length of a rectangle whose rows are
// padded to the pack or unpack alignment. Every size is computed in 64 bits
// with overflow checks, because widths and heights come from scripts.
// Thread-safe (no state).
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <optional>

namespace vorel {

// HALF_FLOAT_OES, which readPixels accepts.
inline constexpr GLenum glHalfFloatOES = 0x8D61;

// 1 for ALPHA and LUMINANCE, 2 for LUMINANCE_ALPHA, 3 for RGB, 4 for RGBA; 0
// for any other format.
uint32_t formatComponents(GLenum format);
// Bytes per pixel of `type` in `format` for texture uploads: UNSIGNED_BYTE
// the components, FLOAT four bytes each, the three packed 16-bit types 2; 0
// for an unknown format or type.
uint32_t uploadBytesPerPixel(GLenum format, GLenum type);

// The length GL touches for a `width` x `height` rectangle of `bytesPerPixel`
// pixels with rows padded to `alignment` (1, 2, 4 or 8): every row but the
// last padded, the last one not. 0 for an empty rectangle; none when a size is
// negative or the length does not fit in 63 bits.
std::optional<uint64_t> pixelRectByteLength(int64_t width, int64_t height, uint64_t bytesPerPixel, uint32_t alignment);
// A row of `width` pixels rounded up to `alignment`; none on overflow.
std::optional<uint64_t> paddedRowBytes(int64_t width, uint64_t bytesPerPixel, uint32_t alignment);
// 1, 2, 4 or 8.
bool isPixelStoreAlignment(int64_t alignment);

} // namespace vorel
