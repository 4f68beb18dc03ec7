// The script's array may end right after the last row's pixels (WebGL does not
// pad the last row), so the temporary buffer is filled by copying what the
// array holds and zeroing the rest before rows of padded length are moved.
#include "rt2/graphics/UnpackedPixels.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/PixelStoreLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vorel {

UnpackedPixels::UnpackedPixels(const void* pixels, size_t byteLength, int32_t width, int32_t height,
    uint32_t bytesPerPixel, uint32_t alignment, bool isRgbaBytes, bool premultiply, bool flipY)
    : m_data(pixels)
{
    VOREL_ASSERT_MAIN_THREAD();
    const bool doPremultiply = premultiply && isRgbaBytes && bytesPerPixel == 4;
    if ((!doPremultiply && !flipY) || !pixels || width <= 0 || height <= 0)
        return;
    // The caller checked that padded row x (height - 1) + row fits in the
    // array, so padded row x height exceeds its length by less than `alignment`.
    const uint64_t rowBytes = *paddedRowBytes(width, bytesPerPixel, alignment);
    const size_t total = size_t(rowBytes) * size_t(height);
    m_copy = ImagePixelBlock(static_cast<uint8_t*>(malloc(total)));
    m_data = m_copy.get();
    if (!m_copy)
        return;
    const size_t copied = std::min(byteLength, total);
    memcpy(m_copy.get(), pixels, copied);
    memset(m_copy.get() + copied, 0, total - copied);
    if (doPremultiply)
        premultiplyAlpha(m_copy.get(), m_copy.get(), width, height, int32_t(alignment));
    if (flipY)
        flipRowsVertically(m_copy.get(), m_copy.get(), size_t(rowBytes), size_t(height));
}

} // namespace vorel
