// DrawQuad: one textured quad a node hands to the renderer: the bitmap data
// it samples, the source rectangle in that bitmap data, the destination in the
// node, and the bitmap data's size.
#pragma once

#include <cstdint>

namespace vorel {

struct DrawQuad {
    uint32_t bitmapDataId { 0 };
    float sourceX { 0 }, sourceY { 0 }, sourceWidth { 0 }, sourceHeight { 0 };
    float destinationX { 0 }, destinationY { 0 }, destinationWidth { 0 }, destinationHeight { 0 };
    float textureWidth { 0 }, textureHeight { 0 };
};

} // namespace vorel
