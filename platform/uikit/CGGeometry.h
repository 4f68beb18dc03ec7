// Points, sizes, rectangles and edge insets of the view tree, in points.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorel {

struct CGPoint {
    float x { 0 };
    float y { 0 };
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    float width { 0 };
    float height { 0 };
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    float x { 0 };
    float y { 0 };
    float width { 0 };
    float height { 0 };
    bool operator==(const CGRect&) const = default;

    CGSize size() const { return { width, height }; }
    CGRect offsetBy(float dx, float dy) const { return { x + dx, y + dy, width, height }; }
};

// The common part of two rectangles; none when they share no area.
inline bool intersectRects(const CGRect& a, const CGRect& b, CGRect& out)
{
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return false;
    out = { left, top, right - left, bottom - top };
    return true;
}

// The smallest rectangle holding both (an empty one counts as nothing).
inline CGRect unionRects(const CGRect& a, const CGRect& b)
{
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    return { left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top };
}

inline bool rectContainsPoint(const CGRect& rect, CGPoint point)
{
    return point.x >= rect.x && point.y >= rect.y && point.x < rect.x + rect.width && point.y < rect.y + rect.height;
}

// An affine map of points: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    float a { 1 };
    float b { 0 };
    float c { 0 };
    float d { 1 };
    float tx { 0 };
    float ty { 0 };
    bool operator==(const CGAffineTransform&) const = default;

    static CGAffineTransform identity() { return {}; }
    static CGAffineTransform makeScale(float sx, float sy) { return { sx, 0, 0, sy, 0, 0 }; }
    static CGAffineTransform makeTranslation(float x, float y) { return { 1, 0, 0, 1, x, y }; }
    static CGAffineTransform makeRotation(float radians)
    {
        const float cosine = std::cos(radians);
        const float sine = std::sin(radians);
        return { cosine, sine, -sine, cosine, 0, 0 };
    }
    bool isIdentity() const { return *this == CGAffineTransform {}; }
    // Whether the map can be undone: finite, and not flattening the plane
    // (as a scale of 0 on either axis does). A view under a map that cannot
    // be undone shows nothing.
    bool isInvertible() const
    {
        const double determinant = double(a) * d - double(b) * c;
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx)
            && std::isfinite(ty) && std::isfinite(determinant) && determinant != 0;
    }
    CGPoint apply(CGPoint p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // The map back; the identity when this one cannot be undone.
    CGAffineTransform inverted() const
    {
        const float determinant = a * d - b * c;
        if (!isInvertible() || determinant == 0 || !std::isfinite(determinant))
            return {};
        return { d / determinant, -b / determinant, -c / determinant, a / determinant, (c * ty - d * tx) / determinant,
            (b * tx - a * ty) / determinant };
    }
    // The bounding box of `rect` mapped.
    CGRect applyToRect(const CGRect& rect) const
    {
        const CGPoint corners[4] = { apply({ rect.x, rect.y }), apply({ rect.x + rect.width, rect.y }),
            apply({ rect.x, rect.y + rect.height }), apply({ rect.x + rect.width, rect.y + rect.height }) };
        float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
        for (const CGPoint& p : corners) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        return { left, top, right - left, bottom - top };
    }
};

struct UIEdgeInsets {
    float top { 0 };
    float left { 0 };
    float bottom { 0 };
    float right { 0 };
    bool operator==(const UIEdgeInsets&) const = default;
};

// Edges of a rectangle, combined as bits.
enum UIRectEdge : uint8_t {
    UIRectEdgeNone = 0,
    UIRectEdgeTop = 1 << 0,
    UIRectEdgeLeft = 1 << 1,
    UIRectEdgeBottom = 1 << 2,
    UIRectEdgeRight = 1 << 3,
    UIRectEdgeAll = UIRectEdgeTop | UIRectEdgeLeft | UIRectEdgeBottom | UIRectEdgeRight,
};

} // namespace vorel
