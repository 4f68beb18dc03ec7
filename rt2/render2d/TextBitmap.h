// TextBitmap: the one RGBA bitmap every 2D text is rasterised into before it
// goes into its flush's text atlas (or, too big for one, up into a texture of
// its own), and rasterizeText, which sets a line of text into it.
// REQUIRES: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vorel {

class FontFace;

struct TextBitmap {
    // Premultiplied RGBA, rows top-down, width x 4 bytes per row.
    std::unique_ptr<uint8_t[]> pixels;
    size_t capacity { 0 }; // bytes
    int32_t width { 0 };
    int32_t height { 0 };
    float baseline { 0 }; // pixels from the top row down to the text baseline
    bool hasPixels { false };
    bool baselineKnown { false };
    // The largest width and height the bitmap takes (the GL maximum texture
    // size once text has been drawn): text past it is cut off.
    int32_t maxDimension { 4096 };

    // Makes the bitmap `width` x `height` (each cut at maxDimension), growing
    // the buffer only when it is too small. False, with the bitmap 0 x 0,
    // when the buffer cannot be had.
    bool resize(int64_t width, int64_t height);
};

// Sets the UTF-8 `text` on one line in `face`, colour 0x00RRGGBB, filled or
// (with `stroke`) stroked with the face's stroke width, into `bitmap`: as wide
// as the line's advance plus the stroke width, as tall as its ascent and
// descent plus the stroke width. An empty text or one without glyphs leaves
// the bitmap 0 x 0.
void rasterizeText(const FontFace& face, std::string_view text, uint32_t color, bool stroke, TextBitmap& bitmap);

} // namespace vorel
