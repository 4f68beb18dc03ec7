// The box that an arc of a circle covers, for a graphics node's bounds.
#pragma once

namespace vorel {

// Corners in the node's space: the far sides are rounded outwards to whole
// pixels from the centre, except for a full circle, whose box is exact.
struct ArcBox {
    float left;
    float top;
    float right;
    float bottom;
};

// The box of the arc of radius r around (x, y) drawn from `start` to `end`
// (radians, y down). An arc whose ends lie within 0.01 of each other, or that
// spans a full turn or more, covers the whole circle.
ArcBox arcBounds(float x, float y, float r, float start, float end, bool anticlockwise);

} // namespace vorel
