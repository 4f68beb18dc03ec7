// PathCache: the flattened form of a path (points grouped into subpaths) and
// the vertices tessellation made from it. A VectorContext keeps two: one for
// the current path and a scratch one for fillRect and clearRect. The arrays
// only grow and are reused from operation to operation.
#pragma once

#include <cstdint>
#include <vector>

namespace vorel {

enum PathPointFlags : uint8_t {
    PointCorner = 1, // came from a command's end point
    PointLeft = 2, // a left turn
    PointBevel = 4,
    PointInnerBevel = 8,
};

struct PathPoint {
    float x { 0 };
    float y { 0 };
    float dx { 0 }; // unit direction to the next point
    float dy { 0 };
    float len { 0 }; // distance to the next point
    float dmx { 0 }; // join extrusion, scaled by the miter factor
    float dmy { 0 };
    uint8_t flags { 0 };
};

// x, y in device pixels; u runs across a stroke or fringe (0 left edge, 1
// right edge, 0.5 centre and plain fills); v is 0 only on the outer ends of
// butt and square caps. An ellipse quad's vertices carry instead the point's
// unit-circle coordinates plus ellipseCoordinateOffset in u and v.
struct Vertex {
    float x { 0 };
    float y { 0 };
    float u { 0 };
    float v { 0 };
};
static_assert(sizeof(Vertex) == 16);

// Shifts an ellipse quad's unit-circle coordinates past the [0, 1] of fills
// and fringes, so that one draw can hold both and its fragments tell them apart.
constexpr float ellipseCoordinateOffset = 5.0f;

enum class PathWinding : int32_t { CounterClockwise = 1, Clockwise = 2 };

// A subpath. Its vertex ranges index the cache's vertices; a count of 0 means none.
struct VectorPath {
    int32_t first { 0 };
    int32_t count { 0 };
    bool closed { false };
    int32_t bevelCount { 0 };
    int32_t fill { 0 };
    int32_t fillCount { 0 };
    int32_t stroke { 0 };
    int32_t strokeCount { 0 };
    int32_t clipVertices { 0 };
    int32_t clipVertexCount { 0 };
    PathWinding winding { PathWinding::CounterClockwise };
    bool convex { false };
    // The fill vertices are the four corners of an ellipse's bounding quad
    // (PathTessellator::expandEllipse): the fragments work out the coverage.
    bool ellipse { false };
};

struct PathBounds {
    float minX { 1e6f };
    float minY { 1e6f };
    float maxX { -1e6f };
    float maxY { -1e6f };
};

struct PathCache {
    PathCache()
    {
        points.reserve(128);
        paths.reserve(16);
        vertices.reserve(256);
    }
    void clear()
    {
        points.clear();
        paths.clear();
        cut = false;
    }

    // Whether any path has fill vertices: after PathTessellator::expandFill,
    // whether the fill covers anything.
    bool hasFill() const
    {
        for (const VectorPath& path : paths)
            if (path.fillCount > 0)
                return true;
        return false;
    }

    std::vector<PathPoint> points;
    std::vector<VectorPath> paths;
    std::vector<Vertex> vertices;
    PathBounds bounds;
    // Points past PathTessellator::maxPathPoints were dropped.
    bool cut { false };
};

} // namespace vorel
