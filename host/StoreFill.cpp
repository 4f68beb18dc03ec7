// Only rows with a pixel of another colour are searched from both ends, so
// a cover with a card costs one pass over the rows beside the card and a
// few pixels a row through it; the search runs only when the store changed.
#include "host/StoreFill.h"

#include <algorithm>
#include <cstring>

namespace vorel {

namespace {

const uint32_t* rowOf(const uint8_t* pixels, int stride, int y)
{
    return reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(stride));
}

// Adds the pixels of `band` that are not `colour` to `box`.
void growBox(PixelBand& box, const uint8_t* pixels, int stride, PixelBand band, uint32_t colour)
{
    for (int y = band.top; y < band.bottom; ++y) {
        const uint32_t* row = rowOf(pixels, stride, y);
        const uint32_t* begin = row + band.left;
        const uint32_t* end = row + band.right;
        const uint32_t* first = std::find_if(begin, end, [colour](uint32_t pixel) { return pixel != colour; });
        if (first == end)
            continue;
        const uint32_t* last = end - 1;
        while (*last == colour)
            --last;
        const int left = int(first - row);
        const int right = int(last - row) + 1;
        if (box.isEmpty()) {
            box = { left, y, right, y + 1 };
            continue;
        }
        box.left = std::min(box.left, left);
        box.right = std::max(box.right, right);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y + 1);
    }
}

} // namespace

void storeColourComponents(uint32_t colour, float rgba[4])
{
    uint8_t bytes[4];
    std::memcpy(bytes, &colour, sizeof bytes);
    // Cairo's word in memory: blue, green, red, alpha on this little-endian machine.
    rgba[0] = float(bytes[2]) / 255;
    rgba[1] = float(bytes[1]) / 255;
    rgba[2] = float(bytes[0]) / 255;
    rgba[3] = float(bytes[3]) / 255;
}

StoreFill findStoreFill(const uint8_t* pixels, int stride, PixelBand area)
{
    StoreFill fill;
    if (!pixels || area.isEmpty())
        return fill;
    fill.area = area;
    fill.colour = rowOf(pixels, stride, area.top)[area.left];
    growBox(fill.box, pixels, stride, area, fill.colour);
    return fill;
}

void growStoreFill(StoreFill& fill, const uint8_t* pixels, int stride, PixelBand band)
{
    const PixelBand inside { std::max(band.left, fill.area.left), std::max(band.top, fill.area.top),
        std::min(band.right, fill.area.right), std::min(band.bottom, fill.area.bottom) };
    if (!pixels || inside.isEmpty())
        return;
    growBox(fill.box, pixels, stride, inside, fill.colour);
}

} // namespace vorel
