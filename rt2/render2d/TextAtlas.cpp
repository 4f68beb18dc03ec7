/*
 * Packs RGBA-sized (four bytes a texel) text bitmaps into one growing pixel buffer, left to right
 * on shelves stacked downwards. add() picks a place, widens the rows through restride() when a
 * cell is broader than the atlas, grows the buffer and has copyFramed() write the texels with
 * their gutter. The rectangles it returns are in texels and exclude the gutter, so they stay valid
 * when the width changes, whereas texture coordinates divided by the size do not. Public methods
 * assert the main thread.
 */
#include "rt2/render2d/TextAtlas.h"

#include "rt2/base/MainThread.h"
#include "rt2/render2d/TextBitmap.h"

#include <cstring>
#include <new>

namespace vorel {

namespace {

// Texels of gutter on each side of a text: bilinear sampling reaches one
// texel out at most.
constexpr int32_t gutter = 1;

} // namespace

// Sums in 64 bits, so a width near the int32_t limit cannot overflow. add() relies on this check
// before it forms its 32-bit cell sizes.
bool TextAtlas::canHold(int32_t width, int32_t height) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return width >= 1 && height >= 1 && int64_t(width) + 2 * gutter <= m_maxSize
        && int64_t(height) + 2 * gutter <= m_maxSize;
}

std::optional<TextAtlasRect> TextAtlas::add(const TextBitmap& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!text.hasPixels || !canHold(text.width, text.height))
        return std::nullopt;
    const int32_t cellWidth = text.width + 2 * gutter;
    const int32_t cellHeight = text.height + 2 * gutter;
    try {
        // At width 512, a cell of 600 gives max(1024, 600) = 1024, capped at m_maxSize.
        if (m_width == 0)
            m_width = std::min(m_maxSize, std::max(initialWidth, cellWidth));
        else if (cellWidth > m_width)
            restride(std::min(m_maxSize, std::max(m_width * 2, cellWidth)));
        // Worked out in locals and stored after the resize, so a full atlas or failed allocation
        // leaves the shelf position unchanged.
        int32_t left = m_shelfX;
        int32_t top = m_shelfTop;
        int32_t shelfHeight = m_shelfHeight;
        if (left + cellWidth > m_width) {
            top += shelfHeight;
            left = 0;
            shelfHeight = 0;
        }
        // A taller cell can still deepen the current shelf, since nothing lies below it yet.
        shelfHeight = std::max(shelfHeight, cellHeight);
        if (top + shelfHeight > m_maxSize)
            return std::nullopt;
        const int32_t height = std::max(m_height, top + shelfHeight);
        const size_t bytes = size_t(m_width) * size_t(height) * 4;
        if (m_pixels.size() < bytes)
            m_pixels.resize(bytes);
        m_height = height;
        m_shelfTop = top;
        m_shelfX = left + cellWidth;
        m_shelfHeight = shelfHeight;
        m_usedWidth = std::max(m_usedWidth, m_shelfX);
        copyFramed(text, left, top);
        return TextAtlasRect { left + gutter, top + gutter, text.width, text.height };
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

void TextAtlas::copyFramed(const TextBitmap& text, int32_t left, int32_t top)
{
    const size_t stride = size_t(m_width) * 4;
    const size_t rowBytes = size_t(text.width) * 4;
    uint8_t* const firstRow = m_pixels.data() + size_t(top + gutter) * stride + size_t(left) * 4;
    for (int32_t y = 0; y < text.height; ++y) {
        const uint8_t* in = text.pixels.get() + size_t(y) * rowBytes;
        uint8_t* out = firstRow + size_t(y) * stride;
        std::memcpy(out, in, 4);
        std::memcpy(out + 4, in, rowBytes);
        std::memcpy(out + 4 + rowBytes, in + rowBytes - 4, 4);
    }
    // The rows above and below repeat the first and last rows, corners included.
    const size_t cellBytes = rowBytes + 2 * 4;
    // Stays inside the cell because firstRow already lies one gutter row below its top.
    std::memcpy(firstRow - stride, firstRow, cellBytes);
    uint8_t* const lastRow = firstRow + size_t(text.height - 1) * stride;
    std::memcpy(lastRow + stride, lastRow, cellBytes);
}

// Changes the row length in place. The resize comes before any move, so if it throws, the pixels
// and m_width still agree.
void TextAtlas::restride(int32_t newWidth)
{
    const size_t oldStride = size_t(m_width) * 4;
    const size_t newStride = size_t(newWidth) * 4;
    const size_t rowBytes = std::min(oldStride, newStride);
    if (newStride > oldStride && m_pixels.size() < newStride * size_t(m_height))
        m_pixels.resize(newStride * size_t(m_height));
    uint8_t* const pixels = m_pixels.data();
    if (newStride > oldStride) {
        // Wider rows move from the last one up, so that none is overwritten before it moved.
        for (size_t y = size_t(m_height); y-- > 1;)
            std::memmove(pixels + y * newStride, pixels + y * oldStride, rowBytes);
    } else {
        // Narrower rows move first to last: each lands at or before its source, over rows already
        // moved.
        for (size_t y = 1; y < size_t(m_height); ++y)
            std::memmove(pixels + y * newStride, pixels + y * oldStride, rowBytes);
    }
    m_width = newWidth;
}

void TextAtlas::trim()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_usedWidth < m_width)
        restride(m_usedWidth);
}

// Keeps the buffer and m_maxSize, so the next texts can reuse the memory.
void TextAtlas::clear()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_width = 0;
    m_height = 0;
    m_usedWidth = 0;
    m_shelfTop = 0;
    m_shelfX = 0;
    m_shelfHeight = 0;
}

void TextAtlas::release()
{
    VOREL_ASSERT_MAIN_THREAD();
    clear();
    // Swapping with an empty vector gives up the capacity, which resizing to zero would keep.
    std::vector<uint8_t>().swap(m_pixels);
    m_maxSize = largestSize;
}

} // namespace vorel
