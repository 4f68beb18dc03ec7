// Ellipse quads. A full circle under the canvas's affine transform is an
// ellipse in device space. Flattened, a circle of radius 10 to 30 becomes a
// 32-gon: a fan of 30 slivers and a fringe of 64 thin triangles, each of
// which a software rasteriser sets up and shades block by block, many times
// the cost of the pixels it covers. As a quad it is two triangles, and each
// fragment finds its own coverage from its unit-circle coordinates.
//
// The polygon flatten() made of arc()'s cubics is inscribed in them, so it
// covered a little less than the circle (up to 0.09 px of radius at the
// tolerance of 0.25, for radii up to a few hundred): the ellipse is narrowed
// to the same area, which keeps the edges where they were and where a browser
// that flattens its arcs puts them.
#include "rt2/render2d/PathTessellator.h"

#include <cmath>

namespace vorel {

namespace {

constexpr double pi = 3.14159265358979323846;

struct Cubic {
    double x[4];
    double y[4];
};

// Adds twice the area of the triangles between the origin and the chords
// that tessellateBezier() makes of `c`: the same flatness test, the same
// halving, and the same pieces dropped past level 10.
void addChordAreas(const Cubic& c, double tolerance, int level, double& twiceArea)
{
    if (level > 10)
        return;
    const double dx = c.x[3] - c.x[0];
    const double dy = c.y[3] - c.y[0];
    const double d2 = std::fabs((c.x[1] - c.x[3]) * dy - (c.y[1] - c.y[3]) * dx);
    const double d3 = std::fabs((c.x[2] - c.x[3]) * dy - (c.y[2] - c.y[3]) * dx);
    if ((d2 + d3) * (d2 + d3) < tolerance * (dx * dx + dy * dy)) {
        twiceArea += c.x[0] * c.y[3] - c.x[3] * c.y[0];
        return;
    }
    Cubic first, second;
    double x[4] = { c.x[0], c.x[1], c.x[2], c.x[3] };
    double y[4] = { c.y[0], c.y[1], c.y[2], c.y[3] };
    // de Casteljau at one half: the outer points of each level go to the halves.
    for (int step = 0; step < 4; step++) {
        first.x[step] = x[0];
        first.y[step] = y[0];
        second.x[3 - step] = x[3 - step];
        second.y[3 - step] = y[3 - step];
        for (int i = 0; i + step < 3; i++) {
            x[i] = (x[i] + x[i + 1]) * 0.5;
            y[i] = (y[i] + y[i + 1]) * 0.5;
        }
    }
    addChordAreas(first, tolerance, level + 1, twiceArea);
    addChordAreas(second, tolerance, level + 1, twiceArea);
}

// How much smaller than `radius` is the radius of the circle with the area
// of the polygon that flatten() makes of an arc() circle.
double flatteningDeficit(double radius, double tolerance)
{
    // One quarter as arc() writes it; the other three are the same turned.
    const double handle = radius * 4.0 / 3.0 * (1 - std::cos(pi / 4)) / std::sin(pi / 4);
    const Cubic quarter { { radius, radius, handle, 0 }, { 0, handle, radius, radius } };
    double twiceArea = 0;
    addChordAreas(quarter, tolerance, 0, twiceArea);
    return radius - std::sqrt(std::fmax(2 * twiceArea, 0.0) / pi);
}

} // namespace

bool PathTessellator::expandEllipse(float cx, float cy, const std::array<float, 4>& axes)
{
    // Device point = centre + m * (unit-circle point), m's columns being the axes.
    const double m00 = axes[0], m10 = axes[1], m01 = axes[2], m11 = axes[3];
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(m00) || !std::isfinite(m10) || !std::isfinite(m01)
        || !std::isfinite(m11))
        return false;
    // The semi-axes (singular values) from the lengths of m's rotation and
    // reflection parts.
    const double rotation = std::hypot(m00 + m11, m10 - m01);
    const double reflection = std::hypot(m00 - m11, m10 + m01);
    const double major = (rotation + reflection) * 0.5;
    const double minor = std::fabs(rotation - reflection) * 0.5;
    const double fringe = m_tolerances.fringeWidth;
    if (!(fringe > 0) || major > maxEllipseRadius || minor < 0.5 * fringe)
        return false;
    const double deficit = flatteningDeficit(std::sqrt(major * minor), m_tolerances.tessellation);
    if (minor - deficit < 0.5 * fringe)
        return false;

    // Both semi-axes less the deficit: m less the deficit times m's nearest
    // rotation (or reflection), whose axes are m's own.
    const double det = m00 * m11 - m01 * m10;
    const double q00 = det > 0 ? (m00 + m11) / rotation : (m00 - m11) / reflection;
    const double q10 = det > 0 ? (m10 - m01) / rotation : (m10 + m01) / reflection;
    const double q01 = det > 0 ? -q10 : q10;
    const double q11 = det > 0 ? q00 : -q00;
    const double n00 = m00 - deficit * q00, n10 = m10 - deficit * q10;
    const double n01 = m01 - deficit * q01, n11 = m11 - deficit * q11;
    const double narrowedDet = n00 * n11 - n01 * n10;

    // A fringe's width beyond the ellipse on every side: a unit-circle
    // coordinate changes by the length of its row of the inverse per pixel.
    const double marginX = 1 + fringe * std::hypot(n11, n01) / std::fabs(narrowedDet);
    const double marginY = 1 + fringe * std::hypot(n10, n00) / std::fabs(narrowedDet);
    // The winding of the other fills (finishPaths): a positive area by its formula.
    const double corners[4][2]
        = { { -marginX, -marginY }, { marginX, -marginY }, { marginX, marginY }, { -marginX, marginY } };
    const bool reversed = narrowedDet > 0;

    Vertex* out = allocateVertices(4);
    if (!out)
        return false;
    m_cache.clear();
    m_cache.bounds = PathBounds();
    for (int k = 0; k < 4; k++) {
        const double* q = corners[reversed ? 3 - k : k];
        const auto x = float(cx + n00 * q[0] + n01 * q[1]);
        const auto y = float(cy + n10 * q[0] + n11 * q[1]);
        out[k] = { x, y, float(q[0]) + ellipseCoordinateOffset, float(q[1]) + ellipseCoordinateOffset };
        m_cache.bounds.minX = std::fmin(m_cache.bounds.minX, x);
        m_cache.bounds.minY = std::fmin(m_cache.bounds.minY, y);
        m_cache.bounds.maxX = std::fmax(m_cache.bounds.maxX, x);
        m_cache.bounds.maxY = std::fmax(m_cache.bounds.maxY, y);
    }
    VectorPath path;
    path.closed = true;
    path.convex = true;
    path.ellipse = true;
    path.fill = 0;
    path.fillCount = 4;
    m_cache.paths.push_back(path);
    return true;
}

} // namespace vorel
