// Decoding of encoded images (PNG, JPEG, GIF, BMP and what else stb_image reads,
// with libpng for the PNGs stb_image refuses) into 8-bit pixels with a wanted
// channel count, followed by the post-processing texture uploads need.
// Thread-safe: decoding runs on whichever thread needs the pixels.
#pragma once

#include "rt2/graphics/ImagePixels.h"

#include <cstddef>
#include <cstdint>

namespace vorel {

// Decodes `length` bytes into `channels` (1 to 4) channels per pixel; then, with 4
// channels and `premultiply`, multiplies the colours by alpha; with `flipY`, flips
// the rows; and for a packed 16-bit `type` converts the block. Null on any
// failure; `width` and `height` receive the decoded size. A header whose size
// is not positive, or (with `maxDimension` above 0) wider or taller than
// `maxDimension`, is refused (logged) before any pixel is decoded.
ImagePixelBlock decodeImageData(const uint8_t* bytes, size_t length, int32_t& width, int32_t& height, GLenum type,
    int32_t channels, bool premultiply, bool flipY, int32_t maxDimension = 0);
// The same for a file: read from disk, else through the game file system (so
// package and bundle paths work). Null path: null.
ImagePixelBlock decodeImageFile(const char* path, int32_t& width, int32_t& height, GLenum type, int32_t channels,
    bool premultiply, bool flipY, int32_t maxDimension = 0);
// Decodes a PNG with libpng into exactly `channels` (1 to 4) channels per pixel,
// converting from the file's own layout. Null on any failure (logged), and for
// a size past `maxDimension` (when above 0) or 65536.
ImagePixelBlock decodePngWithLibpng(
    const uint8_t* bytes, size_t length, int32_t& width, int32_t& height, int32_t channels, int32_t maxDimension = 0);

// Converts `count` pixels of `sourceChannels` channels to `channels` channels
// (grey = weighted sum of red, green and blue; a missing alpha is 255).
ImagePixelBlock convertImageChannels(
    const uint8_t* pixels, int32_t width, int32_t height, int32_t sourceChannels, int32_t channels);

} // namespace vorel
