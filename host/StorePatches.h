// StorePatches: a part of a window store cut into patches the compositor
// draws: patches of one colour, drawn as a constant, and the rest, sampled
// from the store. A software renderer fills a constant-colour rectangle
// several times faster than it samples a texture, and an opaque one faster
// still, so a card's plain background costs little and only its text and
// images are read from the store.
#pragma once

#include "platform/uikit/UIWindowBackingStore.h"

#include <cstdint>
#include <vector>

namespace vorel {

struct StorePatch {
    // Store pixels.
    PixelBand area;
    // Read from the store; otherwise every pixel of the area is `colour`.
    bool sampled { false };
    // One pixel as the store holds it (premultiplied, Cairo's ARGB32 word).
    uint32_t colour { 0 };
};

// The side of the square cells a part is cut into, in store pixels.
constexpr int storePatchCell = 16;
// At most this many colours are drawn as constants in one part (each costs
// a draw); cells of the others are sampled.
constexpr int storePatchColours = 4;

// Cuts `part` (inside the store) of `pixels`, rows `stride` bytes apart, into
// cells; neighbouring cells of one kind make one patch. Clear cells (every
// pixel 0) are left out: they change nothing. Appends to `patches`.
void cutStorePatches(const uint8_t* pixels, int stride, PixelBand part, std::vector<StorePatch>& patches);

} // namespace vorel
