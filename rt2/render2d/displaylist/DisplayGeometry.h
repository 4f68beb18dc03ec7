// DisplayGeometry: the 2D affine matrices and rectangles that display-list
// nodes keep, and the few operations on them that nodes, the traversal and the
// particle system share. Plain f32 values, as the script side sends them.
#pragma once

#include <cmath>

namespace vorel {

// A point maps to (a·x + c·y + tx, b·x + d·y + ty).
struct DisplayMatrix {
    float a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };

    static DisplayMatrix translate(float x, float y) { return { 1, 0, 0, 1, x, y }; }
    bool hasIdentityLinearPart() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    void apply(float x, float y, float& outX, float& outY) const
    {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }
    // The inverse; a singular matrix gives identity with zero translation, and a
    // scale-only one with a zero scale gives all zero.
    DisplayMatrix inverse() const;

    friend bool operator==(const DisplayMatrix&, const DisplayMatrix&) = default;
};

// first · second: apply `second`, then `first`.
DisplayMatrix operator*(const DisplayMatrix& first, const DisplayMatrix& second);

// m = m · n, with the short cut for an n without rotation, scale or skew.
void appendMatrix(DisplayMatrix& m, const DisplayMatrix& n);

struct DisplayRect {
    float x { 0 }, y { 0 }, width { 0 }, height { 0 };

    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

// The bounding box of `rect`'s corners mapped through `m`, on whole pixels:
// floor of the least corner, ceil of the extent. Non-finite results count as 0,
// so no caller ever turns NaN or infinity into an integer.
DisplayRect mapRect(const DisplayRect& rect, const DisplayMatrix& m);

// `rect` ∪ `other`, treating an empty `rect` (width or height ≤ 0) as nothing.
DisplayRect unionRect(const DisplayRect& rect, const DisplayRect& other);

// Screen bounds of a rectangle with one pixel of margin on each side, as the
// particle system culls with them.
struct PaddedBounds {
    float left { 0 }, top { 0 }, right { 0 }, bottom { 0 }, width { 0 }, height { 0 }, area { 0 };
};
PaddedBounds paddedScreenBounds(const DisplayRect& rect, const DisplayMatrix& m);

// NaN and infinities count as 0 (sizes and bounds that scripts sent).
inline float finiteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace vorel
