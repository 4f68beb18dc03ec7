// StoreFill: the one colour that fills a window store's drawn area but for a
// box, such as a screen-wide dimming cover under a card. The compositor
// draws that colour as a constant and looks at the pixels only inside the box.
#pragma once

#include "platform/uikit/UIWindowBackingStore.h"

#include <cstdint>

namespace vorel {

struct StoreFill {
    // The area the fill was found for, in store pixels; empty: no fill.
    PixelBand area;
    // One pixel as the store holds it (premultiplied, Cairo's ARGB32 word).
    uint32_t colour { 0 };
    // Every pixel of `area` outside this box is `colour`; empty: all are.
    PixelBand box;
};

// Red, green, blue and alpha of a store's pixel `colour`, from 0 to 1, premultiplied.
void storeColourComponents(uint32_t colour, float rgba[4]);

// Finds the fill of `area` (inside the store) of `pixels`, rows `stride`
// bytes apart: the colour of its top-left pixel, and the box of the pixels
// that are not that colour.
StoreFill findStoreFill(const uint8_t* pixels, int stride, PixelBand area);
// Grows `fill`'s box by the pixels of `band` (inside its area) that are not
// its colour: for when only that band of the store changed.
void growStoreFill(StoreFill& fill, const uint8_t* pixels, int stride, PixelBand band);

} // namespace vorel
