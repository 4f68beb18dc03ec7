// Path tessellation. Flattening is incremental: only commands appended since
// the last flatten are walked, but the per-path pass runs over every path, so
// a path extended after a fill is closed, oriented and measured again. Every
// path ends with a positive signed area; the extrusion direction dm of its
// points then points into the shape, which is what the fringes rely on.
//
// Budgets are counted in 64 bits from clamped values: a script can pass
// infinities and NaN through the binding, and neither may size an array.
#include "rt2/render2d/PathTessellator.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vorel {

namespace {

constexpr float pi = 3.14159265358979323846f;
// More than any frame can draw; a budget past it is dropped like a failed allocation.
constexpr uint64_t maxVertices = uint64_t(1) << 26;

// The comparison is strict and on squares, so a tolerance of 0 merges nothing, not even identical
// points, and a NaN coordinate equals no point.
bool pointsEqual(float x1, float y1, float x2, float y2, float tolerance)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return dx * dx + dy * dy < tolerance * tolerance;
}

// Scales the vector to length 1 in place and returns the length it had. One of 1e-6 or shorter is
// left as it is, which avoids dividing by zero for coincident points.
float normalize(float& x, float& y)
{
    const float d = std::sqrt(x * x + y * y);
    if (d > 1e-6f) {
        const float id = 1.0f / d;
        x *= id;
        y *= id;
    }
    return d;
}

// A float to an int in [low, high]; NaN gives `low`.
int32_t clampToInt(double value, int32_t low, int32_t high)
{
    // Written as a negation because every ordered comparison with NaN is false: NaN leaves here,
    // before the cast to int, which is undefined for it.
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return int32_t(value);
}

// Whether a subpath's points enclose any area. They do unless every point
// lies on one line: the line through the two points farthest apart (nearly:
// the point farthest from the first, and the point farthest from that one),
// within `tolerance`, grown with the points' distance from the origin by the
// rounding of transformed floats. A zero signed area is no test: the two
// halves of a bow-tie or a figure-eight cancel in it, and each has area. A
// subpath on one line adds to no point's winding number, so leaving it out
// of a fill changes no pixel inside the fill: only its fringe, which would
// give it the coverage of a line.
bool enclosesArea(const PathPoint* pts, int32_t count, float tolerance)
{
    if (count < 3)
        return false;
    // The point of pts[0, count) farthest from `from`, and its squared distance.
    auto farthest = [&](const PathPoint& from, double& distance2) {
        const PathPoint* found = &from;
        distance2 = 0;
        for (int32_t i = 0; i < count; i++) {
            const double dx = double(pts[i].x) - double(from.x);
            const double dy = double(pts[i].y) - double(from.y);
            // Strictly greater, so when all points coincide `from` itself comes back with distance
            // 0, and a NaN distance never wins.
            if (dx * dx + dy * dy > distance2) {
                distance2 = dx * dx + dy * dy;
                found = &pts[i];
            }
        }
        return found;
    };
    double length2 = 0;
    const PathPoint& a = *farthest(pts[0], length2);
    // This call overwrites length2, which from here on is the squared length of the line a to b.
    // For (0, 0), (4, 0), (10, 0) the first search finds (10, 0) and the second (0, 0), so length2
    // is 100.
    const PathPoint& b = *farthest(a, length2);
    // The largest |x| + |y| of the points. An infinite coordinate makes it infinite, and `flat`
    // with it, so the length test below fails and the subpath counts as having no area.
    double extent = 0;
    for (int32_t i = 0; i < count; i++)
        extent = std::fmax(extent, std::fabs(double(pts[i].x)) + std::fabs(double(pts[i].y)));
    // About eight float roundings at this distance from the origin.
    const double flat = std::fmax(double(tolerance), extent * 0x1p-20);
    // All points within `flat` of one another: not even a line.
    if (!(length2 > flat * flat))
        return false;
    const double lineX = double(b.x) - double(a.x);
    const double lineY = double(b.y) - double(a.y);
    for (int32_t i = 0; i < count; i++) {
        // The cross product is the distance from the line times its length.
        const double cross = lineX * (double(pts[i].y) - double(a.y)) - lineY * (double(pts[i].x) - double(a.x));
        if (cross * cross > flat * flat * length2)
            return true;
    }
    return false;
}

// A write cursor with no bounds check. The expand methods count an upper limit of vertices before
// they write, so a change to what a join or cap emits must be matched in those budgets.
struct VertexWriter {
    Vertex* at;
    void put(float x, float y, float u, float v) { *at++ = { x, y, u, v }; }
};

// The two bevel points at distance w: along the segment normals with an
// inner bevel, else both on the miter.
void chooseBevel(
    bool innerBevel, const PathPoint& p0, const PathPoint& p1, float w, float& x0, float& y0, float& x1, float& y1)
{
    // The normal of a direction (dx, dy) is (dy, -dx): a segment going (1, 0) with w = 2 moves the
    // point by (0, -2). A negative w picks the other side.
    if (innerBevel) {
        x0 = p1.x + p0.dy * w;
        y0 = p1.y - p0.dx * w;
        x1 = p1.x + p1.dy * w;
        y1 = p1.y - p1.dx * w;
    } else {
        x0 = p1.x + p1.dmx * w;
        y0 = p1.y + p1.dmy * w;
        x1 = p1.x + p1.dmx * w;
        y1 = p1.y + p1.dmy * w;
    }
}

// Joins two segments at p1 with alternating left and right vertices, `lw` and `rw` being the
// distances to each side and `lu` and `ru` their u. It writes 8 vertices for a bevel and 10
// otherwise, within the 5 * 2 per bevel that the budgets allow.
void bevelJoin(VertexWriter& out, const PathPoint& p0, const PathPoint& p1, float lw, float rw, float lu, float ru)
{
    const float dlx0 = p0.dy;
    const float dly0 = -p0.dx;
    const float dlx1 = p1.dy;
    const float dly1 = -p1.dx;
    // On a left turn the left side is the inner one, so chooseBevel places the left points and the
    // right side carries the outer corner. The else branch mirrors this.
    if (p1.flags & PointLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(p1.flags & PointInnerBevel, p0, p1, lw, lx0, ly0, lx1, ly1);
        out.put(lx0, ly0, lu, 1);
        out.put(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
        // A bevel cuts the outer corner straight across, from the end of one segment's normal to
        // the end of the next.
        if (p1.flags & PointBevel) {
            out.put(lx0, ly0, lu, 1);
            out.put(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
            out.put(lx1, ly1, lu, 1);
            out.put(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
        } else {
            // Marked for the inner bevel alone, the join keeps its pointed outer corner: the miter
            // tip is reached through the centre point p1, whose u is 0.5.
            const float rx0 = p1.x - p1.dmx * rw;
            const float ry0 = p1.y - p1.dmy * rw;
            out.put(p1.x, p1.y, 0.5f, 1);
            out.put(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
            out.put(rx0, ry0, ru, 1);
            out.put(rx0, ry0, ru, 1);
            out.put(p1.x, p1.y, 0.5f, 1);
            out.put(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
        }
        out.put(lx1, ly1, lu, 1);
        out.put(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
    } else {
        float rx0, ry0, rx1, ry1;
        // The negated `rw` puts the inner points on the right side, where a right turn has its
        // inside.
        chooseBevel(p1.flags & PointInnerBevel, p0, p1, -rw, rx0, ry0, rx1, ry1);
        out.put(p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
        out.put(rx0, ry0, ru, 1);
        if (p1.flags & PointBevel) {
            out.put(p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
            out.put(rx0, ry0, ru, 1);
            out.put(p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
            out.put(rx1, ry1, ru, 1);
        } else {
            const float lx0 = p1.x + p1.dmx * lw;
            const float ly0 = p1.y + p1.dmy * lw;
            out.put(p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
            out.put(p1.x, p1.y, 0.5f, 1);
            out.put(lx0, ly0, lu, 1);
            out.put(lx0, ly0, lu, 1);
            out.put(p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
            out.put(p1.x, p1.y, 0.5f, 1);
        }
        out.put(p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
        out.put(rx1, ry1, ru, 1);
    }
}

// Like bevelJoin, but the outer corner is an arc of radius w around p1, each rim point paired with
// the centre. At most 2 * ncap + 4 vertices are written, which is the (ncap + 2) * 2 per bevel
// that expandStroke budgets. REQUIRES: ncap is at least 2.
void roundJoin(VertexWriter& out, const PathPoint& p0, const PathPoint& p1, float w, int32_t ncap)
{
    const float dlx0 = p0.dy;
    const float dly0 = -p0.dx;
    const float dlx1 = p1.dy;
    const float dly1 = -p1.dx;
    if (p1.flags & PointLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(p1.flags & PointInnerBevel, p0, p1, w, lx0, ly0, lx1, ly1);
        const float a0 = std::atan2(p0.dx, -p0.dy);
        float a1 = std::atan2(p1.dx, -p1.dy);
        // Keeps the sweep running downwards from a0, round the outside of the turn. With a0 = -3
        // and a1 = 3 the end becomes about -3.28, a sweep of 0.28 instead of 6 the other way.
        if (a1 > a0)
            a1 -= 2 * pi;
        out.put(lx0, ly0, 0, 1);
        out.put(p1.x - dlx0 * w, p1.y - dly0 * w, 1, 1);
        // The arc gets its share of the ncap points of a half circle: a quarter turn with ncap = 9
        // gives 4.5, rounded up to 5. The minimum of 2 keeps n - 1 below from being zero.
        const int32_t n = clampToInt(std::ceil((a0 - a1) / pi * float(ncap)), 2, ncap);
        for (int32_t i = 0; i < n; i++) {
            const float a = a0 + float(i) / float(n - 1) * (a1 - a0);
            out.put(p1.x, p1.y, 0.5f, 1);
            out.put(p1.x + std::cos(a) * w, p1.y + std::sin(a) * w, 1, 1);
        }
        out.put(lx1, ly1, 0, 1);
        out.put(p1.x - dlx1 * w, p1.y - dly1 * w, 1, 1);
    } else {
        float rx0, ry0, rx1, ry1;
        chooseBevel(p1.flags & PointInnerBevel, p0, p1, -w, rx0, ry0, rx1, ry1);
        const float a0 = std::atan2(-p0.dx, p0.dy);
        float a1 = std::atan2(-p1.dx, p1.dy);
        // The mirror of the left turn: here the angle has to grow from a0 to a1.
        if (a1 < a0)
            a1 += 2 * pi;
        out.put(p1.x + dlx0 * w, p1.y + dly0 * w, 0, 1);
        out.put(rx0, ry0, 1, 1);
        const int32_t n = clampToInt(std::ceil((a1 - a0) / pi * float(ncap)), 2, ncap);
        for (int32_t i = 0; i < n; i++) {
            const float a = a0 + float(i) / float(n - 1) * (a1 - a0);
            out.put(p1.x + std::cos(a) * w, p1.y + std::sin(a) * w, 0, 1);
            out.put(p1.x, p1.y, 0.5f, 1);
        }
        out.put(p1.x + dlx1 * w, p1.y + dly1 * w, 0, 1);
        out.put(rx1, ry1, 1, 1);
    }
}

// Starts an open stroke with two pairs across it: first the outer pair with v = 0, then the pair
// `aa` further in with v = 1, between which the end fades. `d` moves the inner pair outwards from
// p, or into the stroke when negative.
void buttCapStart(VertexWriter& out, const PathPoint& p, float dx, float dy, float w, float d, float aa)
{
    const float px = p.x - dx * d;
    const float py = p.y - dy * d;
    const float dlx = dy;
    const float dly = -dx;
    out.put(px + dlx * w - dx * aa, py + dly * w - dy * aa, 0, 0);
    out.put(px - dlx * w - dx * aa, py - dly * w - dy * aa, 1, 0);
    out.put(px + dlx * w, py + dly * w, 0, 1);
    out.put(px - dlx * w, py - dly * w, 1, 1);
}

// The same two pairs in the opposite order, since the stroke now runs outwards: v = 1 first, then
// v = 0.
void buttCapEnd(VertexWriter& out, const PathPoint& p, float dx, float dy, float w, float d, float aa)
{
    const float px = p.x + dx * d;
    const float py = p.y + dy * d;
    const float dlx = dy;
    const float dly = -dx;
    out.put(px + dlx * w, py + dly * w, 0, 1);
    out.put(px - dlx * w, py - dly * w, 1, 1);
    out.put(px + dlx * w + dx * aa, py + dly * w + dy * aa, 0, 0);
    out.put(px - dlx * w + dx * aa, py - dly * w + dy * aa, 1, 0);
}

// Walks a half circle from the right edge, round behind p, to the left edge, pairing each rim
// point with the centre, then writes the pair from which the stroke goes on. That is 2 * ncap + 2
// vertices, and ncap must be at least 2 for the division by ncap - 1.
void roundCapStart(VertexWriter& out, const PathPoint& p, float dx, float dy, float w, int32_t ncap)
{
    const float dlx = dy;
    const float dly = -dx;
    for (int32_t i = 0; i < ncap; i++) {
        const float a = float(i) / float(ncap - 1) * pi;
        const float ax = std::cos(a) * w;
        const float ay = std::sin(a) * w;
        out.put(p.x - dlx * ax - dx * ay, p.y - dly * ax - dy * ay, 0, 1);
        out.put(p.x, p.y, 0.5f, 1);
    }
    out.put(p.x + dlx * w, p.y + dly * w, 0, 1);
    out.put(p.x - dlx * w, p.y - dly * w, 1, 1);
}

// Mirrors roundCapStart: the edge pair comes first to end the stroke's body, then the rim bulges
// forward along (dx, dy).
void roundCapEnd(VertexWriter& out, const PathPoint& p, float dx, float dy, float w, int32_t ncap)
{
    const float dlx = dy;
    const float dly = -dx;
    out.put(p.x + dlx * w, p.y + dly * w, 0, 1);
    out.put(p.x - dlx * w, p.y - dly * w, 1, 1);
    for (int32_t i = 0; i < ncap; i++) {
        const float a = float(i) / float(ncap - 1) * pi;
        const float ax = std::cos(a) * w;
        const float ay = std::sin(a) * w;
        out.put(p.x, p.y, 0.5f, 1);
        out.put(p.x - dlx * ax + dx * ay, p.y - dly * ax + dy * ay, 0, 1);
    }
}

} // namespace

// Opens an empty subpath at the current end of the point array. A subpath is one contiguous range
// of points, so addPoint can extend the last one and no other.
void PathTessellator::addPath()
{
    VectorPath path;
    path.first = int32_t(m_cache.points.size());
    m_cache.paths.push_back(path);
}

void PathTessellator::addPoint(float x, float y, uint8_t flags)
{
    if (m_cache.paths.empty())
        return;
    VectorPath& path = m_cache.paths.back();
    if (path.count > 0 && !m_cache.points.empty()) {
        PathPoint& last = m_cache.points.back();
        // A point that falls on the previous one is merged, but its flags are kept, so a corner
        // landing on a smooth curve point still makes a corner. The count check above keeps a new
        // subpath from merging into the end of the one before.
        if (pointsEqual(last.x, last.y, x, y, m_tolerances.distance)) {
            last.flags |= flags;
            return;
        }
    }
    if (m_cache.points.size() >= maxPathPoints) {
        // From here on the path is truncated: flatten and tessellateBezier both stop when they see
        // this flag.
        m_cache.cut = true;
        return;
    }
    PathPoint point;
    point.x = x;
    point.y = y;
    point.flags = flags;
    m_cache.points.push_back(point);
    path.count++;
}

void PathTessellator::closePath()
{
    // Just sets the flag. No point is added, because finishPaths links the last point of each path
    // to its first anyway.
    if (!m_cache.paths.empty())
        m_cache.paths.back().closed = true;
}

// Halves the curve until each piece is nearly straight and adds the end point of each such piece.
// The start point is never added: the caller has it in the cache already.
void PathTessellator::tessellateBezier(
    float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int level, uint8_t flags)
{
    // Levels 0 to 10 can add points, so one curve yields at most 1024. A curve with a NaN never
    // passes the flatness test, and this depth is what ends its recursion.
    if (level > 10 || m_cache.cut)
        return;
    const float dx = x4 - x1;
    const float dy = y4 - y1;
    // d2 and d3 are the control points' distances from the chord, times the chord's length. With a
    // chord of 10 and both controls 0.1 away, each is 1, so the test compares 4 with 100 times the
    // tolerance. A curve that ends where it starts compares 0 with 0 and is split, so a loop is
    // not lost.
    const float d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
    const float d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
    if ((d2 + d3) * (d2 + d3) < m_tolerances.tessellation * (dx * dx + dy * dy)) {
        addPoint(x4, y4, flags);
        return;
    }
    // Repeated midpoints (de Casteljau) give the control points of both halves, which meet at
    // (x1234, y1234).
    const float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
    const float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
    const float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
    const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
    const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
    const float x1234 = (x123 + x234) * 0.5f, y1234 = (y123 + y234) * 0.5f;
    // The first half goes first to keep the points in path order. Its end lies inside the curve
    // and gets no flags, so calculateJoins does not treat it as a corner; the second half passes
    // on the flags of the real end point.
    tessellateBezier(x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, 0);
    tessellateBezier(x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, flags);
}

// Appends the commands in [from, to) to the cache. REQUIRES: `from` is the index of a command's
// code and the last command has all its operands, since operands are read without checking `to`.
void PathTessellator::flatten(const float* commands, int32_t from, int32_t to)
{
    int32_t i = from;
    while (i < to && !m_cache.cut) {
        switch (int32_t(commands[i])) {
        case CommandMoveTo:
            addPath();
            addPoint(commands[i + 1], commands[i + 2], PointCorner);
            i += 3;
            break;
        case CommandLineTo:
            // A lineTo with no subpath yet acts as a moveTo: its point becomes the first one.
            if (m_cache.paths.empty())
                addPath();
            addPoint(commands[i + 1], commands[i + 2], PointCorner);
            i += 3;
            break;
        case CommandBezierTo:
            if (!m_cache.points.empty() && !m_cache.paths.empty()) {
                // The reference can go stale once addPoint grows the array, but the coordinates
                // are passed by value before that happens.
                const PathPoint& last = m_cache.points.back();
                tessellateBezier(last.x, last.y, commands[i + 1], commands[i + 2], commands[i + 3], commands[i + 4],
                    commands[i + 5], commands[i + 6], 0, PointCorner);
            }
            // The curve's operands are stepped over even when there was no point to start it from.
            i += 7;
            break;
        default:
            closePath();
            i += 1;
            break;
        }
    }
    finishPaths();
}

// Works in a fixed order: drop a repeated end point, orient the path, then compute directions and
// lengths. Reversing changes which point follows which, so directions taken earlier would be
// wrong.
void PathTessellator::finishPaths()
{
    // Rebuilt from all points at each call. With no points the bounds stay inverted, minimum 1e6
    // and maximum -1e6.
    m_cache.bounds = PathBounds();
    for (VectorPath& path : m_cache.paths) {
        PathPoint* pts = m_cache.points.data() + path.first;
        if (path.count > 1) {
            // A path that returns to its start counts as closed even without a close command: a
            // square given as five points keeps four.
            const PathPoint& first = pts[0];
            const PathPoint& last = pts[path.count - 1];
            if (pointsEqual(first.x, first.y, last.x, last.y, m_tolerances.distance)) {
                // The repeated point leaves the array too when it ends it, so
                // that points appended later extend this path and not a stale
                // entry (the path only indexes [first, first + count)).
                if (size_t(path.first + path.count) == m_cache.points.size())
                    m_cache.points.pop_back();
                path.count--;
                path.closed = true;
            }
        }
        if (path.count > 2) {
            // Twice the signed area, summed over triangles that fan out from the first point. (0,
            // 0), (1, 0), (1, 1) comes to -0.5 after halving, so under the default winding its
            // points are reversed.
            float area = 0;
            for (int32_t i = 2; i < path.count; i++) {
                const PathPoint& a = pts[0];
                const PathPoint& b = pts[i - 1];
                const PathPoint& c = pts[i];
                area += (c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y);
            }
            area *= 0.5f;
            if ((path.winding == PathWinding::CounterClockwise && area < 0)
                || (path.winding == PathWinding::Clockwise && area > 0))
                std::reverse(pts, pts + path.count);
        }
        for (int32_t i = 0; i < path.count; i++) {
            PathPoint& p0 = pts[i];
            // The last point wraps to the first in open paths too, so there its direction runs
            // back to the start; expandStroke works out the directions for its caps from the
            // points themselves.
            const PathPoint& p1 = pts[i + 1 < path.count ? i + 1 : 0];
            p0.dx = p1.x - p0.x;
            p0.dy = p1.y - p0.y;
            p0.len = normalize(p0.dx, p0.dy);
            m_cache.bounds.minX = std::min(m_cache.bounds.minX, p0.x);
            m_cache.bounds.minY = std::min(m_cache.bounds.minY, p0.y);
            m_cache.bounds.maxX = std::max(m_cache.bounds.maxX, p0.x);
            m_cache.bounds.maxY = std::max(m_cache.bounds.maxY, p0.y);
        }
    }
}

// Prepares each point's extrusion, turn and bevel flags for half width w. It needs the directions
// and lengths from finishPaths, and has to run again before each expansion because the results
// depend on w, the join and the miter limit.
void PathTessellator::calculateJoins(float w, VectorLineJoin lineJoin, float miterLimit)
{
    const float iw = w > 0 ? 1.0f / w : 0;
    for (VectorPath& path : m_cache.paths) {
        if (path.count == 0) {
            path.bevelCount = 0;
            path.convex = false;
            continue;
        }
        PathPoint* pts = m_cache.points.data() + path.first;
        const PathPoint* p0 = &pts[path.count - 1];
        PathPoint* p1 = &pts[0];
        int32_t leftTurns = 0;
        path.bevelCount = 0;
        for (int32_t j = 0; j < path.count; j++) {
            const float dlx0 = p0->dy;
            const float dly0 = -p0->dx;
            const float dlx1 = p1->dy;
            const float dly1 = -p1->dx;
            // The mean of the two segment normals, then divided by its squared length, so that
            // moving by dm * w lands w away from both segments. For a right angle with normals (0,
            // -1) and (1, 0) the mean is (0.5, -0.5), dmr2 is 0.5 and dm becomes (1, -1).
            p1->dmx = (dlx0 + dlx1) * 0.5f;
            p1->dmy = (dly0 + dly1) * 0.5f;
            const float dmr2 = p1->dmx * p1->dmx + p1->dmy * p1->dmy;
            // Where the path doubles back the normals nearly cancel. The threshold and the cap of
            // 600 keep the extrusion from blowing up there.
            if (dmr2 > 0.000001f) {
                const float scale = std::min(1.0f / dmr2, 600.0f);
                p1->dmx *= scale;
                p1->dmy *= scale;
            }
            // Keeps the corner mark from flattening and drops the turn and bevel flags of an
            // earlier call.
            p1->flags = (p1->flags & PointCorner) ? PointCorner : 0;
            const float cross = p1->dx * p0->dy - p0->dx * p1->dy;
            if (cross > 0.0f) {
                leftTurns++;
                p1->flags |= PointLeft;
            }
            // The shorter neighbouring segment measured in w. The inner miter would reach past it
            // when dmr2 * limit * limit is below 1: a right angle with w = 10 and a segment of 12
            // gives 0.5 * 1.44 = 0.72, so the inside is bevelled; a segment of 20 gives 2 and
            // keeps the miter.
            const float limit = std::max(1.01f, std::min(p0->len, p1->len) * iw);
            if (dmr2 * limit * limit < 1.0f)
                p1->flags |= PointInnerBevel;
            // Points inside a curve are not corners and keep their miter whatever the join style.
            // For a miter join, a right angle has a miter ratio of about 1.41, so a limit of 1
            // bevels it and a limit of 10 does not.
            if ((p1->flags & PointCorner)
                && (lineJoin == VectorLineJoin::Bevel || lineJoin == VectorLineJoin::Round
                    || dmr2 * miterLimit * miterLimit < 1.0f))
                p1->flags |= PointBevel;
            // Counted once per point even with both flags set; the vertex budgets multiply this
            // count.
            if (p1->flags & (PointBevel | PointInnerBevel))
                path.bevelCount++;
            p0 = p1++;
        }
        // Every point must turn left. A point in the middle of a straight edge has a cross product
        // of 0 and is enough to make the path not convex.
        path.convex = leftTurns == path.count;
    }
}

// Returns the start of the one vertex array that fills, strokes and clips share, so each expansion
// overwrites the previous one, and an older pointer may dangle. Null means the budget was too
// large or memory ran out.
Vertex* PathTessellator::allocateVertices(uint64_t count)
{
    if (count > maxVertices)
        return nullptr;
    // Rounds up to a multiple of 256 so that small increases do not resize each time: 300 becomes
    // 512.
    const size_t rounded = size_t((count + 0xff) & ~uint64_t(0xff));
    if (m_cache.vertices.size() < rounded) {
        try {
            m_cache.vertices.resize(rounded);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return m_cache.vertices.data();
}

// Writes, path by path, the fill vertices and then, when w is above 0, the fringe band that fades
// the edge. Returns false if the vertices could not be allocated; the paths' vertex ranges are
// then left as they were.
bool PathTessellator::expandFill(float w, VectorLineJoin lineJoin, float miterLimit)
{
    const float aa = m_tolerances.fringeWidth;
    const float woff = 0.5f * aa;
    const bool fringe = w > 0.0f;
    calculateJoins(w, lineJoin, miterLimit);

    uint64_t budget = 0;
    for (const VectorPath& path : m_cache.paths) {
        // An upper limit: a fill vertex per point plus one more per bevel, then for the fringe a
        // pair per point, ten vertices per bevel join and the closing pair.
        budget += uint64_t(path.count) + uint64_t(path.bevelCount) + 1;
        if (fringe)
            budget += (uint64_t(path.count) + uint64_t(path.bevelCount) * 5 + 1) * 2;
    }
    Vertex* base = allocateVertices(budget);
    if (!base)
        return false;
    const bool convex = m_cache.paths.size() == 1 && m_cache.paths[0].convex;

    // Half the distance at which points merge: a subpath that stays closer
    // than that to one line (at most a hundredth of a pixel thin) is a line.
    const float flat = m_tolerances.distance * 0.5f;
    VertexWriter out { base };
    for (VectorPath& path : m_cache.paths) {
        const PathPoint* pts = m_cache.points.data() + path.first;
        path.clipVertices = path.clipVertexCount = 0;
        path.fill = int32_t(out.at - base);
        // Before, a subpath without area (a rectangle of width 0, a moveTo
        // and lineTo, a rectangle squashed flat by its transform) got fill
        // vertices pushed half a fringe apart and a fringe on both sides: the
        // coverage of a line. Now it gets neither. Pinned by
        // Canvas2DPageShim.AShapeWithNoAreaPaintsNothing and
        // PathTessellator.SubpathsWithoutAreaGetNoFillOrFringe.
        if (!enclosesArea(pts, path.count, flat)) {
            path.fillCount = 0;
            path.stroke = path.fill;
            path.strokeCount = 0;
            continue;
        }
        if (fringe) {
            const PathPoint* p0 = &pts[path.count - 1];
            const PathPoint* p1 = &pts[0];
            for (int32_t j = 0; j < path.count; j++) {
                // At a bevelled right turn the corner is cut with two vertices, one along each
                // segment's normal; this is the extra vertex per bevel in the budget.
                if ((p1->flags & PointBevel) && !(p1->flags & PointLeft)) {
                    out.put(p1->x + p0->dy * woff, p1->y - p0->dx * woff, 0.5f, 1);
                    out.put(p1->x + p1->dy * woff, p1->y - p1->dx * woff, 0.5f, 1);
                } else {
                    out.put(p1->x + p1->dmx * woff, p1->y + p1->dmy * woff, 0.5f, 1);
                }
                p0 = p1++;
            }
        } else {
            for (int32_t j = 0; j < path.count; j++)
                out.put(pts[j].x, pts[j].y, 0.5f, 1);
        }
        path.fillCount = int32_t(out.at - base) - path.fill;

        if (fringe) {
            // The band reaches lw into the shape and rw out of it: w = 1 with a fringe of 1 gives
            // 1.5 and 0.5.
            float lw = w + woff;
            const float rw = w - woff;
            float lu = 0;
            const float ru = 1;
            // Half a fringe for a lone convex path: it is drawn without the stencil.
            if (convex) {
                // The band now starts where the fill vertices lie, half a fringe inside, and its u
                // runs from 0.5 to 1 instead of from 0.
                lw = woff;
                lu = 0.5f;
            }
            path.stroke = int32_t(out.at - base);
            const PathPoint* p0 = &pts[path.count - 1];
            const PathPoint* p1 = &pts[0];
            for (int32_t j = 0; j < path.count; j++) {
                if (p1->flags & (PointBevel | PointInnerBevel)) {
                    bevelJoin(out, *p0, *p1, lw, rw, lu, ru);
                } else {
                    out.put(p1->x + p1->dmx * lw, p1->y + p1->dmy * lw, lu, 1);
                    out.put(p1->x - p1->dmx * rw, p1->y - p1->dmy * rw, ru, 1);
                }
                p0 = p1++;
            }
            if (path.count > 0) {
                // Repeating the first pair closes the band around the path.
                const Vertex first = base[path.stroke];
                const Vertex second = base[path.stroke + 1];
                out.put(first.x, first.y, lu, 1);
                out.put(second.x, second.y, ru, 1);
            }
            path.strokeCount = int32_t(out.at - base) - path.stroke;
        } else {
            path.stroke = 0;
            path.strokeCount = 0;
        }
    }
    return true;
}

int32_t PathTessellator::roundCapSegments(float w, float tessellationTolerance)
{
    // The ratio is the cosine of half the angle one segment may span. For w = 1 and a tolerance of
    // 0.25 it is 0.8, whose arc cosine is about 0.64, so a half circle needs 2.44 segments,
    // rounded up to 3.
    const double ratio = double(w) / (double(w) + double(tessellationTolerance));
    const double segments = std::ceil(3.14159265358979323846 / (2.0 * std::acos(ratio)));
    // A huge width gives a ratio of 1 (infinite segments), NaN gives NaN: both
    // are bounded here, which is what a script's Infinity would otherwise reach.
    return std::max(2, clampToInt(segments, 2, 1 << 12));
}

// Here w is half the stroke's width, as the edges lie w to each side of the path. An open path is
// written as start cap, joins, end cap; a closed one as joins and a repeat of the first pair.
bool PathTessellator::expandStroke(float w, VectorLineCap lineCap, VectorLineJoin lineJoin, float miterLimit)
{
    const float aa = m_tolerances.fringeWidth;
    const int32_t ncap = roundCapSegments(w, m_tolerances.tessellation);
    calculateJoins(w, lineJoin, miterLimit);

    uint64_t budget = 0;
    for (const VectorPath& path : m_cache.paths) {
        // Half the vertices of the largest join, as the sum is doubled below: roundJoin writes up
        // to 2 * ncap + 4, bevelJoin up to 10.
        const uint64_t perBevel = lineJoin == VectorLineJoin::Round ? uint64_t(ncap) + 2 : 5;
        budget += (uint64_t(path.count) + uint64_t(path.bevelCount) * perBevel + 1) * 2;
        if (!path.closed)
            budget += lineCap == VectorLineCap::Round ? (uint64_t(ncap) * 2 + 2) * 2 : 12;
    }
    Vertex* base = allocateVertices(budget);
    if (!base)
        return false;

    VertexWriter out { base };
    for (VectorPath& path : m_cache.paths) {
        PathPoint* pts = m_cache.points.data() + path.first;
        // The shared vertex array is being overwritten, so ranges left from an earlier fill or
        // clip would point at stroke vertices.
        path.fill = path.fillCount = 0;
        path.clipVertices = path.clipVertexCount = 0;
        path.stroke = int32_t(out.at - base);
        // A lone point or nothing makes no stroke.
        if (path.count < 2) {
            path.strokeCount = 0;
            continue;
        }
        const bool loop = path.closed;
        const PathPoint* p0;
        const PathPoint* p1;
        int32_t s, e;
        if (loop) {
            p0 = &pts[path.count - 1];
            p1 = &pts[0];
            s = 0;
            e = path.count;
        } else {
            // The end points of an open path get caps, so the loop joins just the points between
            // them. A line of two points has s = e = 1 and no join at all.
            p0 = &pts[0];
            p1 = &pts[1];
            s = 1;
            e = path.count - 1;
        }
        if (!loop) {
            float dx = p1->x - p0->x;
            float dy = p1->y - p0->y;
            normalize(dx, dy);
            // With a fringe of 1, a butt cap fades from 0.5 inside the end point to 0.5 beyond it.
            // A square cap with w = 3 fades from 2 to 3 beyond it.
            if (lineCap == VectorLineCap::Butt)
                buttCapStart(out, *p0, dx, dy, w, -aa * 0.5f, aa);
            else if (lineCap == VectorLineCap::Square)
                buttCapStart(out, *p0, dx, dy, w, w - aa, aa);
            else
                roundCapStart(out, *p0, dx, dy, w, ncap);
        }
        for (int32_t j = s; j < e; ++j) {
            if (p1->flags & (PointBevel | PointInnerBevel)) {
                if (lineJoin == VectorLineJoin::Round)
                    roundJoin(out, *p0, *p1, w, ncap);
                else
                    bevelJoin(out, *p0, *p1, w, w, 0, 1);
            } else {
                out.put(p1->x + p1->dmx * w, p1->y + p1->dmy * w, 0, 1);
                out.put(p1->x - p1->dmx * w, p1->y - p1->dmy * w, 1, 1);
            }
            p0 = p1++;
        }
        if (loop) {
            const Vertex first = base[path.stroke];
            const Vertex second = base[path.stroke + 1];
            out.put(first.x, first.y, 0, 1);
            out.put(second.x, second.y, 1, 1);
        } else {
            // The loop leaves p0 and p1 on the last two points, so this is the direction of the
            // final segment.
            float dx = p1->x - p0->x;
            float dy = p1->y - p0->y;
            normalize(dx, dy);
            if (lineCap == VectorLineCap::Butt)
                buttCapEnd(out, *p1, dx, dy, w, -aa * 0.5f, aa);
            else if (lineCap == VectorLineCap::Square)
                buttCapEnd(out, *p1, dx, dy, w, w - aa, aa);
            else
                roundCapEnd(out, *p1, dx, dy, w, ncap);
        }
        path.strokeCount = int32_t(out.at - base) - path.stroke;
    }
    return true;
}

// Copies the outline as it is, one vertex per point, with no fringe and no test for area.
bool PathTessellator::buildClipGeometry()
{
    // The vertices below do not use the extrusions; the call brings the paths' convex flags and
    // bevel counts up to date.
    calculateJoins(0, VectorLineJoin::Miter, 2.4f);
    uint64_t budget = 0;
    for (const VectorPath& path : m_cache.paths)
        budget += uint64_t(path.count);
    Vertex* base = allocateVertices(budget);
    if (!base)
        return false;
    VertexWriter out { base };
    for (VectorPath& path : m_cache.paths) {
        const PathPoint* pts = m_cache.points.data() + path.first;
        path.fill = path.fillCount = 0;
        path.stroke = path.strokeCount = 0;
        path.clipVertices = int32_t(out.at - base);
        for (int32_t j = 0; j < path.count; j++)
            out.put(pts[j].x, pts[j].y, 0.5f, 1);
        path.clipVertexCount = path.count;
    }
    return true;
}

} // namespace vorel
