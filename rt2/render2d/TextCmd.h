// TextCmd: one fillText or strokeText call, made by the 2D context's font and
// handed to the vector renderer, which carries it to the end of the frame and
// then has it draw itself (rasterise the line into the shared text texture
// and draw its quad) between the vector draws recorded around it.
//
// The font side owns rasterisation: it makes the records, through a subclass
// that implements draw() with its font face. The renderer only orders them.
#pragma once

#include "rt2/render2d/VectorTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class FontFace;

class TextCmd {
public:
    virtual ~TextCmd() = default;

    // Draws the text with the renderer's program and uniforms set for it:
    // sample unit 0 at the vertex (u, v), times the paint's alpha.
    // REQUIRES: called by the backend's flush, inside the 2D GL context; any
    // GL state it changes goes through GLStateCache.
    virtual void draw() = 0;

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
