// PathTessellator: turns recorded path commands into the flattened paths of a
// PathCache and those into vertices: fills with anti-aliasing fringes,
// strokes with caps and joins, and clip outlines. Everything is in device
// pixels; the tolerances and the fringe width come from the VectorContext.
//
// Path commands are runs of floats: 0 move (x, y), 1 line (x, y), 2 cubic
// (c1x, c1y, c2x, c2y, x, y), 3 close.
#pragma once

#include "rt2/render2d/PathCache.h"
#include "rt2/render2d/VectorTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorel {

enum VectorCommand : int32_t { CommandMoveTo = 0, CommandLineTo = 1, CommandBezierTo = 2, CommandClose = 3 };

struct TessellationTolerances {
    float tessellation { 0.25f }; // curve flatness
    float distance { 0.01f }; // points closer than this merge
    float fringeWidth { 1.0f }; // anti-aliasing fringe
};

class PathTessellator {
public:
    // The most points one path flattens to (all its subpaths together); the
    // rest of the path is dropped. A path's vertices, memory and drawing time
    // grow with its points: past this a single path (a million arcs) held the
    // main thread for minutes and took gigabytes, and even this many cost
    // seconds on a software rasteriser. Game paths stay far below it.
    static constexpr size_t maxPathPoints = size_t(1) << 16;

    // `cache` is borrowed for the tessellator's lifetime.
    PathTessellator(PathCache& cache, const TessellationTolerances& tolerances)
        : m_cache(cache)
        , m_tolerances(tolerances)
    {
    }

    // Flattens commands[from, to) onto the cache's paths, then runs the
    // per-path pass (closing, orientation, directions, bounds) over all paths.
    // REQUIRES: the commands are whole runs.
    void flatten(const float* commands, int32_t from, int32_t to);

    // The building blocks of flatten, for callers that make points themselves.
    void addPath();
    void addPoint(float x, float y, uint8_t flags);
    void closePath();
    void finishPaths();

    // Fill vertices and fringes. `fringe` is the fringe width to draw, 0
    // without anti-aliasing. A subpath without area (its points on one line,
    // to within half the distance tolerance) gets neither: a count of 0 for
    // both. False (nothing made) when the vertices cannot be had.
    bool expandFill(float fringe, VectorLineJoin, float miterLimit);
    // Stroke vertices for half width `w`.
    bool expandStroke(float w, VectorLineCap, VectorLineJoin, float miterLimit);
    // Every path's points as clip vertices, no fill or stroke ranges.
    bool buildClipGeometry();

    // The largest semi-axis expandEllipse() takes, in device pixels: past it
    // the unit-circle coordinates of a float no longer place the edge to a
    // fraction of a pixel.
    static constexpr float maxEllipseRadius = 16384;
    // Replaces the cache's paths with one: the bounding quad of the ellipse
    // centre + axes * (unit circle), axes being the columns (a, b) and (c, d),
    // its vertices carrying their unit-circle coordinates (PathCache.h) for a
    // backend that works out the coverage per fragment, with a fringe's ramp.
    // `commands` are the circle's path in device space as arc() writes it: the
    // ellipse is narrowed to the area of the polygon flatten() makes of them
    // (its vertices on the ellipse), so that its coverage adds up to what the
    // flattened path covered. False, and nothing made, when the coverage could
    // not be worked out well: a semi-axis under half a fringe (once narrowed)
    // or over maxEllipseRadius, or values not finite.
    bool expandEllipse(
        float cx, float cy, const std::array<float, 4>& axes, const float* commands, int32_t commandCount);

    // Segments per half circle of a round cap or join at half width `w`.
    static int32_t roundCapSegments(float w, float tessellationTolerance);

private:
    void calculateJoins(float w, VectorLineJoin, float miterLimit);
    void tessellateBezier(
        float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int level, uint8_t flags);
    Vertex* allocateVertices(uint64_t count);

    PathCache& m_cache;
    TessellationTolerances m_tolerances;
};

} // namespace vorel
