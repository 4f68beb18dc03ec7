// TextCmd: one fillText or strokeText call, made by the 2D context's font and
// handed to the vector renderer, which carries it to the end of the frame.
// At the flush, each text of the flush renders itself into the text bitmap
// and says where that bitmap lands on the canvas; the backend gathers the
// bitmaps into one atlas and draws the texts from it, between the vector
// draws recorded around them.
//
// The font side owns rasterisation: it makes the records, through a subclass
// that implements render() with its font face. The renderer only orders them.
#pragma once

#include "rt2/render2d/VectorTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class FontFace;
struct TextBitmap;

// Where a text's bitmap lands on the canvas: (x, y) of its left-bottom,
// left-top, right-bottom and right-top corners, in that order.
using TextQuad = std::array<float, 8>;

class TextCmd {
public:
    virtual ~TextCmd() = default;

    // Sets the text into `bitmap` (premultiplied RGBA, rows top-down) and
    // places the bitmap on the canvas in `quad`; false when there is nothing
    // to draw. The backend draws the bitmap sampled LINEAR, clamped at its
    // edges, times the paint's alpha.
    // REQUIRES: called by the backend's flush, once.
    virtual bool render(TextBitmap& bitmap, TextQuad& quad) const = 0;

    // Where the font puts a bitmap of this text: aligned and set on its
    // baseline at (x, y), scaled down by `scale`, then multiplied by
    // `transform`. REQUIRES: `face` is set and `bitmap` is this text's.
    TextQuad placeBitmap(const TextBitmap& bitmap) const;

    std::shared_ptr<const FontFace> face;
    uint32_t color { 0 }; // 0x00RRGGBB: the packed colour shifted right by 8
    float x { 0 };
    float y { 0 };
    std::string text; // UTF-8
    int32_t stroke { 0 }; // 1 strokeText, 0 fillText
    VectorTransform transform {};
    int32_t align { 0 }; // 0 left, 1 center, 2 right
    int32_t baseline { 0 }; // 0 alphabetic, 1 top, 2 hanging, 3 middle, 4 ideographic, 5 bottom
    float scale { 1 }; // max(a, d, 1) of the transform
};

} // namespace vorel
