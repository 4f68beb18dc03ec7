// The store keeps the tree's pixels premultiplied (Cairo's ARGB32); the frame
// is plain RGBA, so each drawn pixel is blended as premultiplied colour over
// the frame's: colour + frame × (1 − alpha).
#include "platform/uikit/ViewTreeRenderer.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindowBackingStore.h"
#include "platform/uikit/ViewPainter.h"
#include "rt2/base/Log.h"

#include <cmath>

namespace vorel {

namespace {

// The added 127 makes the division by 255 round to nearest. A premultiplied source is at most its
// alpha, so the sum stays within 255: source 128 over 255 with inverse 127 gives 128 + 127 = 255.
uint8_t over(uint32_t source, uint8_t destination, uint32_t inverseAlpha)
{
    return uint8_t(source + (uint32_t(destination) * inverseAlpha + 127) / 255);
}

// Rows step by the store's stride but by width × 4 bytes in the frame, so both must have the same
// pixel size; drawViewTree checks that before calling.
void blendStore(const UIWindowBackingStore& store, std::span<uint8_t> rgba, int width)
{
    const PixelBand area = store.drawnArea();
    for (int y = area.top; y < area.bottom; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(store.pixels() + size_t(y) * size_t(store.stride()));
        uint8_t* target = rgba.data() + size_t(y) * size_t(width) * 4;
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t pixel = row[x];
            // An all-zero pixel would leave the frame's bytes as they are, so skipping it only
            // saves work.
            if (!pixel)
                continue;
            const uint32_t alpha = pixel >> 24;
            const uint32_t inverse = 255 - alpha;
            uint8_t* p = target + size_t(x) * 4;
            // ARGB32 is a native-endian word, so shifts pick the channels whatever the byte order.
            p[0] = over((pixel >> 16) & 255, p[0], inverse);
            p[1] = over((pixel >> 8) & 255, p[1], inverse);
            p[2] = over(pixel & 255, p[2], inverse);
            p[3] = over(alpha, p[3], inverse);
        }
    }
}

} // namespace

void drawViewTree(UIView& root, float scale, std::span<uint8_t> rgba, int width, int height)
{
    size_t bytes = 0;
    // Signs are tested first, because a negative size cast to size_t would become huge.
    if (width <= 0 || height <= 0 || __builtin_mul_overflow(size_t(width), size_t(height), &bytes)
        || __builtin_mul_overflow(bytes, size_t(4), &bytes) || rgba.size() < bytes) {
        vorel::log(LogLevel::Error, "drawViewTree: %d x %d pixels do not fit a buffer of %zu bytes", width, height,
            rgba.size());
        return;
    }
    // Written as a negation so that NaN fails too.
    if (!(scale > 0) || !std::isfinite(scale)) {
        vorel::log(LogLevel::Error, "drawViewTree: bad scale %f", double(scale));
        return;
    }
    UIWindowBackingStore& store = UIWindowBackingStore::of(root);
    store.update(root, scale, width, height);
    if (store.pixels() && store.width() == width && store.height() == height)
        blendStore(store, rgba, width);
}

bool viewTreeDraws(UIView& root)
{
    return viewTreePaints(root);
}

} // namespace vorel
