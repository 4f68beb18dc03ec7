// The laid-out text of a text field: lines of pieces, and the pieces placed
// for drawing.
#pragma once

#include "rt2/render2d/displaylist/TextStyle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorel {

// Part of one run on one line. `style` is the run's own style or the field's
// default style; it stays valid until the field's runs change, which drops
// every piece.
struct TextPiece {
    std::string text;
    const TextStyle* style { nullptr };
    float width { 0 };
};

struct TextLine {
    float width { 0 };
    float height { 0 };
    int32_t byteCount { 0 };
    std::vector<TextPiece> pieces;
};

// A piece where the raster draws it: x at its left, y on its middle line.
struct TextDrawEntry {
    float x { 0 };
    float y { 0 };
    TextPiece piece;
};

// An underline below a line's piece, in whole pixels.
struct TextUnderline {
    int32_t x { 0 };
    int32_t y { 0 };
    int32_t width { 0 };
    uint32_t color { 0 }; // 0xRRGGBBAA
};

} // namespace vorel
