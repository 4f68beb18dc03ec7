// An arc's box starts from its two end points and takes in each extreme of the
// circle (right, bottom, left, top: the multiples of a quarter turn) that the
// arc passes. Script angles can be any float, so the quarter turns are never
// counted one by one over the span: a span of a full turn or more is the whole
// circle, and any other span passes at most four extremes (counting every
// quarter turn between script angles such as 1e30 never ended). Pinned by
// ArcBounds.BoxesOfArcs and ArcBounds.StartFarBeyondEndStaysInsideTheCircle.
#include "rt2/render2d/displaylist/ArcBounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorel {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
constexpr double halfPi = std::numbers::pi / 2;

} // namespace

ArcBox arcBounds(float x, float y, float r, float start, float end, bool anticlockwise)
{
    const ArcBox circle { x - r, y - r, x + r, y + r };
    double s = anticlockwise ? end : start;
    double e = anticlockwise ? start : end;
    if (std::fabs(s - e) < 0.01)
        return circle;
    if (s > e)
        e += twoPi;
    double span = e - s;
    if (span < 0) {
        // The start lies more than a turn past the end: the arc is what is
        // left of the difference after whole turns.
        span = std::fmod(span, twoPi) + twoPi;
        e = s + span;
    }
    if (!(span < twoPi))
        return circle;

    double minX = std::min(std::cos(s), std::cos(e)) * r;
    double maxX = std::max(std::cos(s), std::cos(e)) * r;
    double minY = std::min(std::sin(s), std::sin(e)) * r;
    double maxY = std::max(std::sin(s), std::sin(e)) * r;
    const double firstQuarter = std::ceil(s / halfPi);
    const double lastQuarter = std::floor(e / halfPi);
    for (int i = 0; i < 4 && firstQuarter + i <= lastQuarter; ++i) {
        double side = std::fmod(firstQuarter + i, 4.0);
        if (side < 0)
            side += 4;
        switch (int(side)) {
        case 0:
            maxX = std::max(maxX, double(r));
            break;
        case 1:
            maxY = std::max(maxY, double(r));
            break;
        case 2:
            minX = std::min(minX, -double(r));
            break;
        default:
            minY = std::min(minY, -double(r));
            break;
        }
    }
    return { x + float(std::floor(minX)), y + float(std::floor(minY)), x + float(std::ceil(maxX)),
        y + float(std::ceil(maxY)) };
}

} // namespace vorel
