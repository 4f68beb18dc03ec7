// Ellipse quads. A full circle under the canvas's affine transform is an
// ellipse in device space. Flattened, a circle of radius 10 to 30 becomes a
// 32-gon: a fan of 30 slivers and a fringe of 64 thin triangles, each of
// which a software rasteriser sets up and shades block by block, many times
// the cost of the pixels it covers. As a quad it is two triangles, and each
// fragment finds its own coverage from its unit-circle coordinates.
//
// The polygon flatten() made is inscribed, so it covered a little less than
// the circle (up to 0.09 px of radius at the tolerance of 0.25): the ellipse
// is narrowed to the same area, which keeps the edges where they were and
// where a browser that flattens its arcs puts them. The coverage of the
// fringe's ramp is taken into account, so that small circles add up to
// their area rather than a pixel's fraction more.
#include "rt2/render2d/PathTessellator.h"

#include <cmath>

namespace vorel {

namespace {

constexpr double pi = 3.14159265358979323846;

// Twice the area of the polygon flatten() makes of a circle's commands,
// each vertex moved onto the circle: in unit-circle space, about the centre.
// The cubics of arc() bulge out by up to 0.027 % of the radius, a pixel at a
// radius of 4,000; only what the chords cut off is counted, not that.
class ChordArea {
public:
    // `inverse` maps device offsets from the centre (cx, cy) to unit-circle
    // points; `tolerance` is the flatness of tessellateBezier().
    ChordArea(double cx, double cy, const double inverse[4], double tolerance)
        : m_cx(cx)
        , m_cy(cy)
        , m_inverse { inverse[0], inverse[1], inverse[2], inverse[3] }
        , m_tolerance(tolerance)
    {
    }

    void addCommands(const float* commands, int32_t count)
    {
        double lastX = 0, lastY = 0;
        int32_t i = 0;
        while (i < count) {
            switch (int32_t(commands[i])) {
            case CommandMoveTo:
            case CommandLineTo:
                if (i + 2 >= count)
                    return;
                lastX = commands[i + 1];
                lastY = commands[i + 2];
                addVertex(lastX, lastY);
                i += 3;
                break;
            case CommandBezierTo: {
                if (i + 6 >= count)
                    return;
                const double x[4] = { lastX, commands[i + 1], commands[i + 3], commands[i + 5] };
                const double y[4] = { lastY, commands[i + 2], commands[i + 4], commands[i + 6] };
                addCubic(x, y, 0);
                lastX = x[3];
                lastY = y[3];
                i += 7;
                break;
            }
            default:
                i += 1;
                break;
            }
        }
    }

    // Twice the area, closing the polygon.
    double twiceArea() const { return m_sum + (m_count > 1 ? m_lastX * m_firstY - m_firstX * m_lastY : 0); }

private:
    // tessellateBezier()'s test and halving: the same chords.
    void addCubic(const double x[4], const double y[4], int level)
    {
        if (level > 10)
            return;
        const double dx = x[3] - x[0];
        const double dy = y[3] - y[0];
        const double d2 = std::fabs((x[1] - x[3]) * dy - (y[1] - y[3]) * dx);
        const double d3 = std::fabs((x[2] - x[3]) * dy - (y[2] - y[3]) * dx);
        if ((d2 + d3) * (d2 + d3) < m_tolerance * (dx * dx + dy * dy)) {
            addVertex(x[3], y[3]);
            return;
        }
        double first[2][4], second[2][4];
        const double* sides[2] = { x, y };
        for (int axis = 0; axis < 2; axis++) {
            double p[4] = { sides[axis][0], sides[axis][1], sides[axis][2], sides[axis][3] };
            // de Casteljau at one half: the outer points of each level go to the halves.
            for (int step = 0; step < 4; step++) {
                first[axis][step] = p[0];
                second[axis][3 - step] = p[3 - step];
                for (int k = 0; k + step < 3; k++)
                    p[k] = (p[k] + p[k + 1]) * 0.5;
            }
        }
        addCubic(first[0], first[1], level + 1);
        addCubic(second[0], second[1], level + 1);
    }

    void addVertex(double x, double y)
    {
        const double dx = x - m_cx, dy = y - m_cy;
        double qx = m_inverse[0] * dx + m_inverse[1] * dy;
        double qy = m_inverse[2] * dx + m_inverse[3] * dy;
        const double length = std::hypot(qx, qy);
        if (!(length > 0))
            return;
        qx /= length;
        qy /= length;
        if (m_count == 0) {
            m_firstX = qx;
            m_firstY = qy;
        } else {
            m_sum += m_lastX * qy - qx * m_lastY;
        }
        m_lastX = qx;
        m_lastY = qy;
        m_count++;
    }

    double m_cx, m_cy;
    double m_inverse[4];
    double m_tolerance;
    double m_sum { 0 };
    double m_firstX { 0 }, m_firstY { 0 }, m_lastX { 0 }, m_lastY { 0 };
    int m_count { 0 };
};

} // namespace

bool PathTessellator::expandEllipse(
    float cx, float cy, const std::array<float, 4>& axes, const float* commands, int32_t commandCount)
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
    const double det = m00 * m11 - m01 * m10;
    const double inverse[4] = { m11 / det, -m01 / det, -m10 / det, m00 / det };
    ChordArea chords(cx, cy, inverse, m_tolerances.tessellation);
    chords.addCommands(commands, commandCount);
    // The area to cover: the flattened polygon's, less the pi / 12 square
    // fringes that a fringe's ramp adds to any convex shape (its offset
    // curves grow by 2 pi per unit), so that the coverage adds up to it.
    const double area = std::fabs(det) * std::fabs(chords.twiceArea()) * 0.5 - pi / 12 * fringe * fringe;
    // Both semi-axes less the same deficit: pi (major - d) (minor - d) = area.
    const double spread = major - minor;
    const double deficit = ((major + minor) - std::sqrt(spread * spread + 4 * std::fmax(area, 0.0) / pi)) * 0.5;
    if (!std::isfinite(deficit) || minor - deficit < 0.5 * fringe)
        return false;

    // Both semi-axes less the deficit: m less the deficit times m's nearest
    // rotation (or reflection), whose axes are m's own.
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
