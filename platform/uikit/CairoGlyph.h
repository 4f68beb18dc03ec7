// Drawing a glyph (from a CoreText stand-in face) on Cairo: its coverage in
// the text's colour, or a colour glyph in its own colours.
#pragma once

#include "platform/uikit/UIColor.h"

typedef struct _cairo cairo_t;

namespace vorel {

struct CTGlyphBitmap;

// Paints `glyph` in `color` (a colour glyph in its own colours, with the
// alpha of `color`) with its origin at (x, y) in the user space of
// `cr`, whose pixels are `scale` times its points (the glyph was
// rasterised at that scale). The glyph's pixels land on whole device pixels
// when `cr` has no transform but the scale and a move.
void drawGlyph(cairo_t* cr, const CTGlyphBitmap& glyph, float x, float y, float scale, UIColor color);

} // namespace vorel
