// UnpackedPixels: the typed-array pixels of a texture upload as GL should read
// them once the WebGL unpack flags apply. Without premultiplication or a flip
// GL reads the script's bytes in place; otherwise one temporary buffer of
// padded row x height bytes serves both steps.
// REQUIRES: main thread; the script's bytes stay valid while this lives.
#pragma once

#include "rt2/graphics/ImagePixels.h"

#include <cstddef>
#include <cstdint>

namespace vorel {

class UnpackedPixels {
public:
    // `pixels` holds `byteLength` bytes of `width` x `height` pixels of
    // `bytesPerPixel` bytes, rows padded to `alignment`. Premultiplication
    // applies only to 4-byte RGBA pixels (`isRgbaBytes`).
    // REQUIRES: byteLength >= pixelRectByteLength(width, height, bytesPerPixel, alignment).
    UnpackedPixels(const void* pixels, size_t byteLength, int32_t width, int32_t height, uint32_t bytesPerPixel,
        uint32_t alignment, bool isRgbaBytes, bool premultiply, bool flipY);

    // What GL reads; null when the temporary buffer could not be allocated.
    const void* data() const { return m_data; }

private:
    ImagePixelBlock m_copy;
    const void* m_data { nullptr };
};

} // namespace vorel
