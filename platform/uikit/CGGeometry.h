// Points, sizes, rectangles and edge insets of the view tree, in points.
#pragma once

#include <algorithm>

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

struct UIEdgeInsets {
    float top { 0 };
    float left { 0 };
    float bottom { 0 };
    float right { 0 };
    bool operator==(const UIEdgeInsets&) const = default;
};

} // namespace vorel
