// Encoding of pixels back to PNG (libpng) and JPEG (stb_image_write), with the
// resizing (stb_image_resize) that toDataURL and temporary files ask for.
// Thread-safe (no shared state).
#pragma once

#include "rt2/graphics/ImagePixels.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorel {

// PNG of width x height RGBA pixels (rows bottom up when `flip`). Null on failure;
// `length` receives the size of the block.
ImagePixelBlock encodePngToMemory(bool flip, const uint8_t* pixels, int32_t width, int32_t height, size_t& length);
// "data:image/png;base64," followed by the PNG of the RGBA pixels, resized only when
// both wanted sizes (below 1: the pixels' own) differ from the pixels' size.
// An encoder failure gives the prefix alone.
std::string makePngDataURL(
    const uint8_t* pixels, int32_t width, int32_t height, bool flip, int32_t wantedWidth, int32_t wantedHeight);
// makePngDataURL of script-supplied RGBA pixels (vorel_native.toDataUrl): the
// empty text, with a logged error, when the sizes are not positive or the
// block holds fewer than width x height x 4 bytes.
std::string makePngDataURLFromBlock(const uint8_t* pixels, size_t length, int32_t width, int32_t height);
// Writes the pixels, resized when either wanted size differs, as JPEG (quality:
// integer part, 0 means 90, clamped to 1..100) or as PNG (RGBA pixels) to `path`.
// Failures leave no trace but the missing file.
void savePixelsToFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height, bool flip,
    int32_t wantedWidth, int32_t wantedHeight, int32_t channels, bool asJpeg, double quality);
// The quality savePixelsToFile hands to the JPEG encoder.
int32_t jpegQualityFor(double quality);
// Resizes 8-bit pixels of `channels` channels; null on bad sizes.
ImagePixelBlock resizeImagePixels(
    const uint8_t* pixels, int32_t width, int32_t height, int32_t wantedWidth, int32_t wantedHeight, int32_t channels);

} // namespace vorel
