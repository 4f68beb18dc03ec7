// The records of a graphics path, and the shapes that expand into them:
// rectangles, rounded rectangles and elliptic arcs. Arcs are cubic curves of
// about a quarter turn, the usual approximation (k = 4/3 · tan(θ/4)), and at
// most four of them, so that a script's arc of any length records a bounded
// number of floats.
#include "rt2/render2d/displaylist/GraphicsPath.h"

#include "rt2/base/MainThread.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace vorel {

namespace {

// Angles are floats, as sent: a quarter turn of float π/2 then ends exactly on
// a float end angle such as π/2 or 6.2831855 instead of just short of it.
constexpr float halfPi = std::numbers::pi_v<float> / 2;
constexpr int maxArcSegments = 4;

} // namespace

GraphicsPath::~GraphicsPath() = default;

void GraphicsPath::moveTo(float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    commands.insert(commands.end(), { moveToCommand, x, y });
}

void GraphicsPath::lineTo(float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    commands.insert(commands.end(), { lineToCommand, x, y });
}

void GraphicsPath::curveTo(float cx, float cy, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    commands.insert(commands.end(), { curveToCommand, cx, cy, x, y });
}

void GraphicsPath::cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    commands.insert(commands.end(), { cubicCurveToCommand, c1x, c1y, c2x, c2y, x, y });
}

void GraphicsPath::appendRect(float x, float y, float w, float h)
{
    VOREL_ASSERT_MAIN_THREAD();
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    lineTo(x, y);
}

void GraphicsPath::appendRoundRect(float x, float y, float w, float h, float ew, float eh)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float rx = ew / 2;
    const float ry = eh == -1 ? rx : eh / 2;
    if (rx < 0 || ry < 0) {
        appendRect(x, y, w, h);
        return;
    }
    const float cornerX = std::min(rx, w / 2);
    const float cornerY = std::min(ry, h / 2);
    if (cornerX == w / 2 && cornerY == h / 2) {
        appendArc(x + cornerX, y + cornerY, cornerX, cornerY, 0, 6.2831855f, false);
        return;
    }
    const float right = x + w;
    const float bottom = y + h;
    moveTo(right, bottom - cornerY);
    curveTo(right, bottom, right - cornerX, bottom);
    lineTo(x + cornerX, bottom);
    curveTo(x, bottom, x, bottom - cornerY);
    lineTo(x, y + cornerY);
    curveTo(x, y, x + cornerX, y);
    lineTo(right - cornerX, y);
    curveTo(right, y, right, y + cornerY);
    lineTo(right, bottom - cornerY);
}

void GraphicsPath::appendArc(float cx, float cy, float rx, float ry, float start, float end, bool anticlockwise)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The first segment ends on the next multiple of a quarter turn, so that
    // the curves of a circle meet at its extremes.
    float m = std::fmod(start, halfPi);
    if (halfPi - m < 0.001f)
        m -= halfPi;
    auto segmentEnd = [&](float from, float step) {
        return anticlockwise ? std::max(from + step, end) : std::min(from + step, end);
    };
    float a = start;
    float e = segmentEnd(start, anticlockwise ? -halfPi - m : halfPi - m);

    const float startX = float(cx + rx * std::cos(a));
    const float startY = float(cy + ry * std::sin(a));
    if (startX != penX || startY != penY)
        moveTo(startX, startY);

    for (int segment = 0; segment < maxArcSegments; ++segment) {
        const double k = std::tan(double(e - a) / 4) * 4 / 3;
        const double sa = std::sin(double(a)), ca = std::cos(double(a));
        const double se = std::sin(double(e)), ce = std::cos(double(e));
        cubicCurveTo(float(cx + rx * ca - k * rx * sa), float(cy + ry * sa + k * ry * ca),
            float(cx + rx * ce + k * rx * se), float(cy + ry * se - k * ry * ce), float(cx + rx * ce),
            float(cy + ry * se));
        if (e == end)
            return;
        a = e;
        e = segmentEnd(e, anticlockwise ? -halfPi : halfPi);
    }
}

GradientFillPath::GradientFillPath(int32_t type, std::span<const uint32_t> words)
    : GraphicsPath(gradientFill)
    , gradientType(type)
    , dataSize(int32_t(words.size() * 4))
    , data(words.begin(), words.end())
{
    VOREL_ASSERT_MAIN_THREAD();
}

float GradientFillPath::matrixValue(size_t index) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::bit_cast<float>(data[index]);
}

float GradientFillPath::stopRatio(size_t stop) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::bit_cast<float>(data[6 + 2 * stop]);
}

} // namespace vorel
