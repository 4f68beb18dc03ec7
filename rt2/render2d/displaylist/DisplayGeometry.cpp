// Matrix and rectangle arithmetic of the display list, in f32 like the nodes.
#include "rt2/render2d/displaylist/DisplayGeometry.h"

#include <algorithm>

namespace vorel {

DisplayMatrix DisplayMatrix::inverse() const
{
    // Without rotation or skew each axis inverts alone: a 2, d 4, tx 6, ty 8 gives scales 0.5 and
    // 0.25 and translation (-3, -2).
    if (b == 0 && c == 0) {
        if (a == 0 || d == 0)
            return { 0, 0, 0, 0, 0, 0 };
        return { 1 / a, 0, 0, 1 / d, -tx / a, -ty / d };
    }
    const float det = a * d - b * c;
    if (det == 0)
        return { 1, 0, 0, 1, 0, 0 };
    // A quarter turn (a 0, b 1, c -1, d 0) with translation (5, 7) has det 1 and inverts to (0,
    // -1, 1, 0, -7, 5), which takes (5, 7) back to the origin.
    return { d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det };
}

DisplayMatrix operator*(const DisplayMatrix& m, const DisplayMatrix& n)
{
    DisplayMatrix result = m;
    appendMatrix(result, n);
    return result;
}

void appendMatrix(DisplayMatrix& m, const DisplayMatrix& n)
{
    const float a = m.a, b = m.b, c = m.c, d = m.d;
    // The translation of n goes through the linear part of m: scale 2 with tx 10, times a shift of
    // 3 in x, gives tx 16.
    m.tx += a * n.tx + c * n.ty;
    m.ty += b * n.tx + d * n.ty;
    if (n.hasIdentityLinearPart())
        return;
    m.a = n.a * a + n.b * c;
    m.b = n.a * b + n.b * d;
    m.c = n.c * a + n.d * c;
    m.d = n.c * b + n.d * d;
}

static void mapCorners(
    const DisplayRect& rect, const DisplayMatrix& m, float& minX, float& minY, float& maxX, float& maxY)
{
    const float xs[2] = { rect.x, rect.x + rect.width };
    const float ys[2] = { rect.y, rect.y + rect.height };
    // A NaN corner loses each comparison and leaves these values alone; if all are NaN the
    // infinities remain, and mapRect turns them into 0.
    minX = minY = INFINITY;
    maxX = maxY = -INFINITY;
    for (float x : xs) {
        for (float y : ys) {
            float mx, my;
            m.apply(x, y, mx, my);
            minX = std::min(minX, mx);
            minY = std::min(minY, my);
            maxX = std::max(maxX, mx);
            maxY = std::max(maxY, my);
        }
    }
}

DisplayRect mapRect(const DisplayRect& rect, const DisplayMatrix& m)
{
    float minX, minY, maxX, maxY;
    mapCorners(rect, m, minX, minY, maxX, maxY);
    // The extent is measured from the floored corner, so that it still covers the far edge: 1.5 to
    // 3.2 gives x 1 and width 3.
    const float x = std::floor(minX);
    const float y = std::floor(minY);
    return { finiteOrZero(x), finiteOrZero(y), finiteOrZero(std::ceil(maxX - x)), finiteOrZero(std::ceil(maxY - y)) };
}

DisplayRect unionRect(const DisplayRect& rect, const DisplayRect& other)
{
    if (rect.isEmpty())
        return other;
    if (other.isEmpty())
        return rect;
    const float left = std::min(rect.x, other.x);
    const float top = std::min(rect.y, other.y);
    const float right = std::max(rect.x + rect.width, other.x + other.width);
    const float bottom = std::max(rect.y + rect.height, other.y + other.height);
    return { left, top, right - left, bottom - top };
}

PaddedBounds paddedScreenBounds(const DisplayRect& rect, const DisplayMatrix& m)
{
    // Only an exact zero size returns here, with no margin and area 0. A 10 by 20 rectangle under
    // identity gives 12 by 22, area 264.
    if (rect.width == 0 || rect.height == 0)
        return {};
    float minX, minY, maxX, maxY;
    mapCorners(rect, m, minX, minY, maxX, maxY);
    PaddedBounds bounds;
    bounds.left = minX - 1;
    bounds.top = minY - 1;
    bounds.right = maxX + 1;
    bounds.bottom = maxY + 1;
    bounds.width = bounds.right - bounds.left;
    bounds.height = bounds.bottom - bounds.top;
    bounds.area = bounds.width * bounds.height;
    return bounds;
}

} // namespace vorel
