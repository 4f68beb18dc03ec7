// TextAtlas: the text bitmaps of one flush side by side in one RGBA bitmap,
// so that they go up as one texture and draw in one call. Texts are packed on
// shelves from the top left: each shelf is a row of texts as tall as its
// tallest, and a text that does not fit on the last shelf opens a new one.
//
// Each text is framed by a gutter one texel wide that repeats its own edge
// texels. LINEAR sampling anywhere inside a text's rectangle reads at most
// half a texel past its edge, so there it reads the text's edge, exactly as a
// texture of the text alone does with CLAMP_TO_EDGE, and never a neighbour.
//
// The atlas's memory is kept from one flush to the next; it only grows.
// REQUIRES: main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorel {

struct TextBitmap;

// Where a text's own texels are in the atlas (its gutter lies outside).
struct TextAtlasRect {
    int32_t x { 0 };
    int32_t y { 0 };
    int32_t width { 0 };
    int32_t height { 0 };
};

class TextAtlas {
public:
    // The width every empty atlas starts with, when the limit allows it. Wider
    // texts widen it; more shelves make it taller.
    static constexpr int32_t initialWidth = 1024;
    // The most the atlas takes whatever GL allows: its bitmap stays under
    // 1 GiB, and its sizes' products never overflow.
    static constexpr int32_t largestSize = 16384;

    // The largest width and height the atlas takes: the GL texture limit, or
    // less (largestSize at most).
    int32_t maxSize() const { return m_maxSize; }
    void setMaxSize(int32_t size) { m_maxSize = std::clamp(size, 0, largestSize); }

    // Whether an empty atlas has room for a text of `width` x `height`.
    bool canHold(int32_t width, int32_t height) const;
    // Copies `text` in, framed by its gutter: the rectangle of its texels, or
    // nothing when the atlas has no room left for it (or no memory) or the
    // text is empty. A text placed stays where it is until clear().
    std::optional<TextAtlasRect> add(const TextBitmap& text);
    // Moves the rows together at the width the texts use, so that the bitmap
    // to upload is no wider than its texts. Rectangles handed out stay valid.
    void trim();
    // Empties the atlas; its memory stays for the next texts.
    void clear();
    // Empties the atlas, frees its memory and puts its limit back to largestSize.
    void release();

    bool isEmpty() const { return m_height == 0; }
    // The bitmap: width() x height() premultiplied RGBA texels, rows top-down.
    const uint8_t* pixels() const { return m_pixels.data(); }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

private:
    // Lays the rows out `newWidth` texels apart (wider or narrower).
    void restride(int32_t newWidth);
    void copyFramed(const TextBitmap& text, int32_t left, int32_t top);

    std::vector<uint8_t> m_pixels;
    int32_t m_maxSize { largestSize };
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    int32_t m_usedWidth { 0 }; // the rightmost edge of any shelf
    // The last shelf: its top row, how far it is filled and how tall it is.
    int32_t m_shelfTop { 0 };
    int32_t m_shelfX { 0 };
    int32_t m_shelfHeight { 0 };
};

} // namespace vorel
