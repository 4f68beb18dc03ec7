// TextureRegion: which part of a bitmap data a node draws and where its
// top-left corner lands inside the node. Written whole by one command.
#pragma once

#include <cstdint>

namespace vorel {

struct TextureRegion {
    float bitmapX { 0 }, bitmapY { 0 }, bitmapWidth { 0 }, bitmapHeight { 0 };
    float offsetX { 0 }, offsetY { 0 };
    // Size of the whole logical texture the region belongs to.
    float textureWidth { 0 }, textureHeight { 0 };
    // Size of the bitmap data.
    float sourceWidth { 0 }, sourceHeight { 0 };
    int32_t rotated { 0 };
};

} // namespace vorel
