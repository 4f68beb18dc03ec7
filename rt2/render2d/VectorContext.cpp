// The vector path renderer's front end: state stack, path commands, gradient
// paints and the drawing operations. Points are transformed once, when their
// command is appended, so tessellation works in device space; flattening is
// incremental, so filling and then stroking one path flattens it once.
#include "rt2/render2d/VectorContext.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/render2d/GradientBake.h"
#include "rt2/render2d/ImageCmd.h"
#include "rt2/render2d/TextCmd.h"
#include "rt2/render2d/VectorTransform.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vorel {

namespace {

constexpr float twoPi = 6.2831855f;
constexpr float pi = 3.14159265358979323846f;

// A float clamped to [low, high]; NaN gives `low`.
float clampFinite(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return std::min(value, high);
}

void multiplyAlpha(VectorPaint& paint, float alpha)
{
    paint.innerColor.a *= alpha;
    paint.outerColor.a *= alpha;
}

// Whether a transparent source leaves the destination as it was. Only then
// may a fill draw pixels its shape does not cover, as an ellipse quad does
// around its ellipse: copy, source-in and the like would clear them.
bool keepsUncoveredPixels(const VectorCompositeOperation& op)
{
    auto keeps = [](int32_t factor) {
        return factor == BlendOne || factor == BlendOneMinusSrcAlpha || factor == BlendOneMinusSrcColor;
    };
    return keeps(op.dstRGB) && keeps(op.dstAlpha);
}

} // namespace

std::unique_ptr<VectorContext> VectorContext::create(std::unique_ptr<VectorBackendInterface> backend)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!backend)
        return nullptr;
    try {
        std::unique_ptr<VectorContext> context(new VectorContext(std::move(backend)));
        if (!context->m_backend->create())
            return nullptr;
        return context;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

VectorContext::VectorContext(std::unique_ptr<VectorBackendInterface> backend)
    : m_backend(std::move(backend))
    , m_edgeAntiAlias(m_backend->edgeAntiAlias())
{
    VOREL_ASSERT_MAIN_THREAD();
    m_commands.reserve(256);
    save();
    reset();
}

VectorContext::~VectorContext()
{
    for (int32_t texture : m_gradientTextures)
        m_backend->deleteTexture(texture);
}

void VectorContext::beginFrame(float width, float height, float devicePixelRatio)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_stateCount = 0;
    save();
    reset();
    releaseUnusedGradients();
    m_tolerances.tessellation = 0.25f / devicePixelRatio;
    m_tolerances.distance = 0.01f / devicePixelRatio;
    m_tolerances.fringeWidth = 1.0f / devicePixelRatio;
    m_devicePixelRatio = devicePixelRatio;
    m_frameWidth = width;
    m_frameHeight = height;
    m_backend->viewport(width, height, devicePixelRatio);
}

void VectorContext::endFrame(bool yDown)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A circle filled as a quad is flattened now, so that it stays the
    // current path in the next frame as every filled path does.
    if (m_circle && m_circle->filled && size_t(m_flattenedCommands) < m_circle->commandEnd) {
        try {
            PathTessellator tessellator(m_cache, m_tolerances);
            tessellator.flatten(m_commands.data(), m_flattenedCommands, int32_t(m_circle->commandEnd));
        } catch (const std::bad_alloc&) {
            m_cache.clear();
        }
    }
    m_circle.reset();
    m_commands.clear();
    m_flattenedCommands = 0;
    m_backend->flush(yDown);
}

void VectorContext::save()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_stateCount >= maxStates)
        return;
    if (m_stateCount > 0)
        m_states[size_t(m_stateCount)] = m_states[size_t(m_stateCount - 1)];
    m_stateCount++;
}

void VectorContext::restore()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (top().clip)
        m_backend->clipPop();
    if (m_stateCount >= 2)
        m_stateCount--;
}

void VectorContext::reset()
{
    VOREL_ASSERT_MAIN_THREAD();
    top() = VectorState::reset();
}

void VectorContext::scale(float sx, float sy)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().transform = multiplyTransform({ sx, 0, 0, sy, 0, 0 }, top().transform);
}

void VectorContext::rotate(float angle)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    top().transform = multiplyTransform({ cs, sn, -sn, cs, 0, 0 }, top().transform);
}

void VectorContext::translate(float tx, float ty)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().transform = multiplyTransform({ 1, 0, 0, 1, tx, ty }, top().transform);
}

void VectorContext::transform(float a, float b, float c, float d, float e, float f)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().transform = multiplyTransform({ a, b, c, d, e, f }, top().transform);
}

void VectorContext::setTransform(float a, float b, float c, float d, float e, float f)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().transform = multiplyTransform({ a, b, c, d, e, f }, identityTransform());
}

void VectorContext::setFillColor(uint32_t rgba)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().fill = VectorPaint::solid(unpackColor(rgba));
}

void VectorContext::setStrokeColor(uint32_t rgba)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().stroke = VectorPaint::solid(unpackColor(rgba));
}

bool VectorContext::makeGradientPaint(int32_t type, const void* buffer, size_t byteLength, VectorPaint& paint)
{
    const std::optional<GradientHeader> header = readGradientHeader(type, buffer, byteLength);
    if (!header)
        return false;
    // Up to 32 stops need no allocation; more go on the heap for this call only.
    std::array<GradientStop, 32> localStops;
    std::vector<GradientStop> heapStops;
    std::span<GradientStop> stops;
    try {
        if (header->stopCount <= localStops.size()) {
            stops = std::span(localStops.data(), header->stopCount);
        } else {
            heapStops.resize(header->stopCount);
            stops = heapStops;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < stops.size(); i++)
        stops[i] = readGradientStop(*header, buffer, i);

    const std::array<float, 6>& v = header->values;
    const float dx = v[2] - v[0];
    const float dy = v[3] - v[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (header->type == VectorGradientType::Linear && (!(length > 0) || !std::isfinite(length))) {
        // A gradient of no length paints nothing.
        paint = VectorPaint::solid({ 0, 0, 0, 0 });
        return true;
    }

    // Before, the context had one gradient texture, and making a gradient
    // deleted the previous one even while it was still the other paint: a
    // gradient fill beside a gradient stroke drew nothing from the second
    // frame on, when both are set again. Now every gradient paint has its own
    // texture until no state holds it. Pinned by
    // Canvas2DPageShim.GradientFillAndStrokeHoldFrameAfterFrame.
    std::array<uint8_t, gradientTextureBytes> texels;
    bakeGradient(stops, texels);
    try {
        m_gradientTextures.reserve(m_gradientTextures.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int32_t texture
        = m_backend->createTexture(VectorTextureType::Rgba, gradientTextureWidth, 1, ImageNearest, texels.data());
    if (texture)
        m_gradientTextures.push_back(texture);

    paint = VectorPaint();
    paint.innerColor = paint.outerColor = { 1, 1, 1, 1 };
    paint.image = texture;
    if (header->type == VectorGradientType::Linear) {
        // The paint space is turned onto the gradient's axis: texels run along
        // it whatever its angle. A plain translation by (x0, y0) with extent
        // (x1 - x0, y1 - y0) divided by zero for vertical gradients and drew
        // diagonal ones as if they were horizontal.
        paint.transform = { dx / length, dy / length, -dy / length, dx / length, v[0], v[1] };
        paint.extent[0] = length;
        paint.extent[1] = 1;
        paint.gradientType = VectorGradientType::Linear;
    } else {
        const float r1 = v[5];
        paint.transform = { r1, 0, 0, r1, v[0], v[1] };
        paint.extent[0] = paint.extent[1] = 0.5f;
        paint.radius = 0.5f;
        paint.feather = 1.0f;
        paint.gradientType = VectorGradientType::Radial;
    }
    return true;
}

void VectorContext::setFillPaint(int32_t type, const void* buffer, size_t byteLength)
{
    VOREL_ASSERT_MAIN_THREAD();
    VectorPaint paint;
    if (!makeGradientPaint(type, buffer, byteLength, paint))
        return;
    top().fill = paint;
    releaseUnusedGradients();
}

void VectorContext::setStrokePaint(int32_t type, const void* buffer, size_t byteLength)
{
    VOREL_ASSERT_MAIN_THREAD();
    VectorPaint paint;
    if (!makeGradientPaint(type, buffer, byteLength, paint))
        return;
    top().stroke = paint;
    releaseUnusedGradients();
}

// Calls recorded with a released texture still draw it: the backend keeps a
// deleted texture until the frame is flushed.
void VectorContext::releaseUnusedGradients()
{
    std::erase_if(m_gradientTextures, [this](int32_t texture) {
        for (int32_t i = 0; i < m_stateCount; i++) {
            const VectorState& state = m_states[size_t(i)];
            if (state.fill.image == texture || state.stroke.image == texture)
                return false;
        }
        m_backend->deleteTexture(texture);
        return true;
    });
}

void VectorContext::setLineWidth(float width)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().strokeWidth = width;
}

float VectorContext::getLineWidth() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return state().strokeWidth;
}

void VectorContext::setLineCap(int32_t cap)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().lineCap = cap == 1 ? VectorLineCap::Round : cap == 2 ? VectorLineCap::Square : VectorLineCap::Butt;
}

void VectorContext::setGlobalAlpha(float alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().alpha = alpha;
}

void VectorContext::setCompositeOperation(int32_t index)
{
    VOREL_ASSERT_MAIN_THREAD();
    top().compositeOperation = compositeOperationForIndex(index);
}

// Before, a path grew without bound: 10^6 arcs or 2 x 10^6 lines in one path
// held the main thread about five minutes at 6.8 GB. Now a path records and
// flattens only up to the limits, with an error logged once. Pinned by
// Canvas2DBindingTest.AHugePathIsCutAtItsLimit.
void VectorContext::logPathCut(const char* what)
{
    if (m_pathCutLogged)
        return;
    m_pathCutLogged = true;
    log(LogLevel::Error, "VectorContext: a path past %zu points is cut (%s dropped)", PathTessellator::maxPathPoints,
        what);
}

void VectorContext::appendCommands(const float* values, size_t count)
{
    const size_t start = m_commands.size();
    if (count > maxPathCommandValues - std::min(start, maxPathCommandValues)) {
        logPathCut("commands");
        return;
    }
    if (int32_t(values[0]) != CommandClose) {
        m_lastCommandX = values[count - 2];
        m_lastCommandY = values[count - 1];
    }
    try {
        m_commands.insert(m_commands.end(), values, values + count);
    } catch (const std::bad_alloc&) {
        m_commands.resize(start);
        return;
    }
    const VectorTransform& t = top().transform;
    size_t i = start;
    while (i < m_commands.size()) {
        float* at = &m_commands[i];
        switch (int32_t(at[0])) {
        case CommandMoveTo:
        case CommandLineTo:
            transformPoint(at[1], at[2], t, at[1], at[2]);
            i += 3;
            break;
        case CommandBezierTo:
            transformPoint(at[1], at[2], t, at[1], at[2]);
            transformPoint(at[3], at[4], t, at[3], at[4]);
            transformPoint(at[5], at[6], t, at[5], at[6]);
            i += 7;
            break;
        default:
            i += 1;
            break;
        }
    }
}

void VectorContext::beginPath()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_circle.reset();
    m_commands.clear();
    m_cache.clear();
    m_flattenedCommands = 0;
    m_pathCutLogged = false;
}

void VectorContext::moveTo(float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float values[] = { CommandMoveTo, x, y };
    appendCommands(values, std::size(values));
}

void VectorContext::lineTo(float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float values[] = { CommandLineTo, x, y };
    appendCommands(values, std::size(values));
}

void VectorContext::quadTo(float cx, float cy, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float x0 = m_lastCommandX;
    const float y0 = m_lastCommandY;
    const float values[] = { CommandBezierTo, x0 + 2.0f / 3.0f * (cx - x0), y0 + 2.0f / 3.0f * (cy - y0),
        x + 2.0f / 3.0f * (cx - x), y + 2.0f / 3.0f * (cy - y), x, y };
    appendCommands(values, std::size(values));
}

void VectorContext::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float values[] = { CommandBezierTo, c1x, c1y, c2x, c2y, x, y };
    appendCommands(values, std::size(values));
}

void VectorContext::rect(float x, float y, float w, float h)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float values[] = { CommandMoveTo, x, y, CommandLineTo, x, y + h, CommandLineTo, x + w, y + h, CommandLineTo,
        x + w, y, CommandClose };
    appendCommands(values, std::size(values));
}

void VectorContext::closePath()
{
    VOREL_ASSERT_MAIN_THREAD();
    const float values[] = { CommandClose };
    appendCommands(values, std::size(values));
}

void VectorContext::arc(bool anticlockwise, float cx, float cy, float r, float a0, float a1)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Nothing before it, not even paths kept from an earlier frame.
    const bool startsPath = m_commands.empty() && m_cache.paths.empty();
    float da = a1 - a0;
    if (!anticlockwise) {
        if (std::fabs(da) >= twoPi)
            da = twoPi;
        else
            while (da < 0)
                da += twoPi;
    } else {
        if (std::fabs(da) >= twoPi)
            da = -twoPi;
        else
            while (da > 0)
                da -= twoPi;
    }
    // NaN angles fail every comparison above; the segment count is bounded anyway.
    const float segments = std::fabs(da) / (pi * 0.5f) + 0.5f;
    const int32_t n = segments >= 5 ? 5 : segments >= 1 ? int32_t(segments) : 1;
    const float hda = (da / float(n)) / 2.0f;
    float kappa = std::fabs(4.0f / 3.0f * (1.0f - std::cos(hda)) / std::sin(hda));
    if (anticlockwise)
        kappa = -kappa;

    // At most a move and five cubics: 3 + 5 x 7 values.
    float values[3 + 5 * 7];
    size_t count = 0;
    float px = 0, py = 0, ptanx = 0, ptany = 0;
    for (int32_t i = 0; i <= n; i++) {
        const float a = a0 + da * (float(i) / float(n));
        const float dx = std::cos(a);
        const float dy = std::sin(a);
        const float x = cx + dx * r;
        const float y = cy + dy * r;
        const float tanx = -dy * r * kappa;
        const float tany = dx * r * kappa;
        if (i == 0) {
            values[count++] = m_commands.empty() ? float(CommandMoveTo) : float(CommandLineTo);
            values[count++] = x;
            values[count++] = y;
        } else {
            values[count++] = CommandBezierTo;
            values[count++] = px + ptanx;
            values[count++] = py + ptany;
            values[count++] = x - tanx;
            values[count++] = y - tany;
            values[count++] = x;
            values[count++] = y;
        }
        px = x;
        py = y;
        ptanx = tanx;
        ptany = tany;
    }
    appendCommands(values, count);
    if (!startsPath || m_commands.size() != count || !(r > 0) || !std::isfinite(r) || !(std::fabs(da) > pi))
        return;
    // The whole circle: a turn that ends where it began, as closely as
    // flattening merges points (2 pi written as 6.283185 falls short by a
    // hair, and its path is the same).
    const float gapX = m_commands[count - 2] - m_commands[1];
    const float gapY = m_commands[count - 1] - m_commands[2];
    if (gapX * gapX + gapY * gapY < m_tolerances.distance * m_tolerances.distance) {
        const VectorTransform& t = top().transform;
        PathCircle circle;
        transformPoint(circle.cx, circle.cy, t, cx, cy);
        circle.axes = { t[0] * r, t[1] * r, t[2] * r, t[3] * r };
        circle.commandEnd = count;
        m_circle = circle;
    }
}

void VectorContext::flattenCurrentPath()
{
    PathTessellator tessellator(m_cache, m_tolerances);
    tessellator.flatten(m_commands.data(), m_flattenedCommands, int32_t(m_commands.size()));
    m_flattenedCommands = int32_t(m_commands.size());
    if (m_cache.cut)
        logPathCut("points");
}

VectorPaint VectorContext::fillPaintForDrawing() const
{
    VectorPaint paint = state().fill;
    paint.transform = multiplyTransform(paint.transform, state().transform);
    multiplyAlpha(paint, state().alpha);
    return paint;
}

bool VectorContext::isLoneCircle() const
{
    if (!m_circle)
        return false;
    const size_t size = m_commands.size();
    return size == m_circle->commandEnd
        || (size == m_circle->commandEnd + 1 && int32_t(m_commands.back()) == CommandClose);
}

bool VectorContext::fillCircle(const VectorPaint& paint)
{
    if (!m_edgeAntiAlias || !isLoneCircle() || !m_backend->analyticEllipses()
        || !keepsUncoveredPixels(state().compositeOperation))
        return false;
    try {
        PathTessellator tessellator(m_scratchCache, m_tolerances);
        if (!tessellator.expandEllipse(
                m_circle->cx, m_circle->cy, m_circle->axes, m_commands.data(), int32_t(m_circle->commandEnd)))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_backend->fill(paint, state().compositeOperation, state().scissor, m_tolerances.fringeWidth, m_scratchCache.bounds,
        m_scratchCache);
    m_circle->filled = true;
    return true;
}

void VectorContext::fill()
{
    VOREL_ASSERT_MAIN_THREAD();
    const VectorPaint paint = fillPaintForDrawing();
    if (fillCircle(paint))
        return;
    try {
        flattenCurrentPath();
        PathTessellator tessellator(m_cache, m_tolerances);
        if (!tessellator.expandFill(m_edgeAntiAlias ? m_tolerances.fringeWidth : 0, VectorLineJoin::Miter, 2.4f))
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    // A path without area covers nothing: no call for the backend to draw.
    if (!m_cache.hasFill())
        return;
    m_backend->fill(
        paint, state().compositeOperation, state().scissor, m_tolerances.fringeWidth, m_cache.bounds, m_cache);
}

void VectorContext::stroke()
{
    VOREL_ASSERT_MAIN_THREAD();
    const VectorState& s = state();
    const VectorTransform& t = s.transform;
    const float scale = (std::sqrt(t[0] * t[0] + t[2] * t[2]) + std::sqrt(t[1] * t[1] + t[3] * t[3])) * 0.5f;
    float width = clampFinite(s.strokeWidth * scale, 0, 200);
    VectorPaint paint = s.stroke;
    paint.transform = multiplyTransform(paint.transform, t);
    const float fringe = m_tolerances.fringeWidth;
    if (width < fringe) {
        // A hairline keeps its apparent weight through its alpha.
        const float coverage = std::clamp(width / fringe, 0.0f, 1.0f);
        multiplyAlpha(paint, coverage * coverage);
        width = fringe;
    }
    multiplyAlpha(paint, s.alpha);
    try {
        flattenCurrentPath();
        PathTessellator tessellator(m_cache, m_tolerances);
        const float halfWidth = width * 0.5f + (m_edgeAntiAlias ? fringe * 0.5f : 0);
        if (!tessellator.expandStroke(halfWidth, s.lineCap, s.lineJoin, s.miterLimit))
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    m_backend->stroke(paint, s.compositeOperation, s.scissor, fringe, width, m_cache);
}

void VectorContext::clip()
{
    VOREL_ASSERT_MAIN_THREAD();
    top().clip = true;
    try {
        flattenCurrentPath();
        PathTessellator tessellator(m_cache, m_tolerances);
        if (!tessellator.buildClipGeometry())
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    m_backend->clip(state().compositeOperation, m_cache);
}

// A game that paints its whole canvas each frame starts with such a
// rectangle; a software rasteriser clears a frame several times faster than
// it blends one.
bool VectorContext::replacesFrame(
    float x, float y, float w, float h, const VectorPaint& paint, const VectorCompositeOperation& composite) const
{
    const VectorState& s = state();
    if (paint.image != 0 || s.scissor.extent[0] >= -0.5f || !(m_frameWidth > 0 && m_frameHeight > 0))
        return false;
    const VectorColor& color = paint.innerColor;
    const bool opaque = color.a >= 1.0f;
    const auto keepsSource = [&](int32_t factor) { return factor == BlendOne || (factor == BlendSrcAlpha && opaque); };
    const auto dropsDestination
        = [&](int32_t factor) { return factor == BlendZero || (factor == BlendOneMinusSrcAlpha && opaque); };
    if (!keepsSource(composite.srcRGB) || !keepsSource(composite.srcAlpha) || !dropsDestination(composite.dstRGB)
        || !dropsDestination(composite.dstAlpha))
        return false;
    // Axis-aligned transforms only; a NaN fails every comparison.
    const VectorTransform& t = s.transform;
    if (t[1] != 0 || t[2] != 0)
        return false;
    float x0, y0, x1, y1;
    transformPoint(x0, y0, t, x, y);
    transformPoint(x1, y1, t, x + w, y + h);
    return std::min(x0, x1) <= 0 && std::min(y0, y1) <= 0 && std::max(x0, x1) >= m_frameWidth
        && std::max(y0, y1) >= m_frameHeight;
}

void VectorContext::fillRectangle(
    float x, float y, float w, float h, const VectorPaint& paint, const VectorCompositeOperation& composite)
{
    if (replacesFrame(x, y, w, h, paint, composite)) {
        const VectorColor& c = paint.innerColor;
        const float alpha = std::clamp(c.a, 0.0f, 1.0f);
        if (m_backend->clearTarget({ c.r * alpha, c.g * alpha, c.b * alpha, alpha }))
            return;
    }
    const VectorTransform& t = state().transform;
    const float corners[4][2] = { { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h } };
    try {
        m_scratchCache.clear();
        PathTessellator tessellator(m_scratchCache, m_tolerances);
        tessellator.addPath();
        for (const auto& corner : corners) {
            float px, py;
            transformPoint(px, py, t, corner[0], corner[1]);
            tessellator.addPoint(px, py, PointCorner);
        }
        tessellator.closePath();
        tessellator.finishPaths();
        if (!tessellator.expandFill(m_edgeAntiAlias ? m_tolerances.fringeWidth : 0, VectorLineJoin::Miter, 2.4f))
            return;
    } catch (const std::bad_alloc&) {
        return;
    }
    // A rectangle of no area after the transform covers nothing (and clears nothing).
    if (!m_scratchCache.hasFill())
        return;
    m_backend->fill(paint, composite, state().scissor, m_tolerances.fringeWidth, m_scratchCache.bounds, m_scratchCache);
}

void VectorContext::fillRect(float x, float y, float w, float h)
{
    VOREL_ASSERT_MAIN_THREAD();
    fillRectangle(x, y, w, h, fillPaintForDrawing(), state().compositeOperation);
}

void VectorContext::clearRect(float x, float y, float w, float h)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Transparent black whatever the fill is: a gradient fill's texture may
    // already be gone, and the cleared pixels must not depend on it.
    VectorPaint paint = VectorPaint::solid({ 0, 0, 0, 0 });
    paint.transform = state().fill.transform;
    fillRectangle(x, y, w, h, paint, { BlendOne, BlendZero, BlendOne, BlendZero });
}

void VectorContext::drawText(std::unique_ptr<TextCmd> record)
{
    VOREL_ASSERT_MAIN_THREAD();
    VectorPaint paint = state().fill;
    multiplyAlpha(paint, state().alpha);
    m_backend->text(std::move(record), state().compositeOperation, paint, state().scissor);
}

void VectorContext::drawImage(std::unique_ptr<ImageCmd> record)
{
    VOREL_ASSERT_MAIN_THREAD();
    VectorPaint paint = state().fill;
    multiplyAlpha(paint, state().alpha);
    m_backend->image(std::move(record), state().compositeOperation, paint, state().scissor);
}

} // namespace vorel
