// CTGlyphBitmap: a glyph's ink as a face renders it: 8-bit coverage that text
// paints in its colour, or, for a colour glyph (an emoji), the glyph's own
// premultiplied RGBA pixels. scaleGlyphBitmap resizes one, for faces whose
// glyphs come as bitmaps of fixed sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorel {

// Rows top-down. The bitmap's top-left pixel is `left` pixels right of the
// pen and `top` pixels above the baseline. Exactly one of `coverage` (one
// byte a pixel) and `color` (four bytes a pixel: R, G, B, A premultiplied)
// holds the pixels; both are empty for a glyph without ink.
struct CTGlyphBitmap {
    int left { 0 };
    int top { 0 };
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> coverage;
    std::vector<uint8_t> color;

    bool isColor() const { return !color.empty(); }
    // Whether the pixels fill width x height (a glyph drawn reads no further).
    bool isComplete() const
    {
        const size_t pixels = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
        return pixels && (isColor() ? color.size() == pixels * 4 : coverage.size() == pixels);
    }
};

// `bitmap` drawn `scale` times its size (0 < scale), each pixel the average
// of the source area it covers, with its offsets scaled to match.
CTGlyphBitmap scaleGlyphBitmap(const CTGlyphBitmap& bitmap, float scale);

} // namespace vorel
