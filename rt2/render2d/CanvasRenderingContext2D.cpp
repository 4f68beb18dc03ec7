// The 2D context's drawing state, frames, paths and text. The context mirrors
// the renderer's state stack in its own DrawingState records, so that what
// the renderer forgets at a flush (it starts each frame from its defaults) is
// given back at the next beginFrame. Images, pixels and copies are in
// CanvasRenderingContext2DImages.cpp.
#include "rt2/render2d/CanvasRenderingContext2D.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/render2d/Canvas2DBindings.h"
#include "rt2/render2d/GradientBake.h"
#include "rt2/render2d/VectorTransform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace vorel {

namespace {

// Below this magnitude a font size counts as zero: drawText draws nothing, measureText answers 0
// and cutTextToWidth -1. The callers compare the absolute value, so a negative size of ordinary
// magnitude passes.
constexpr float minimumFontSize = 1.1920929e-7f;
// What a context holds besides its pixels (its renderer's buffers, paths and
// programs), as measured on Mesa; the collector hears of it with the pixels.
constexpr size_t contextNativeBytes = size_t(768) << 10;
// The colour texture; the stencil buffer is shared by every 2D canvas.
constexpr size_t bytesPerPixel = 4;

} // namespace

ObjectRef<CanvasRenderingContext2D> CanvasRenderingContext2D::create(
    const RenderingRuntime& runtime, Shared2dContext& shared, RenderingCanvas* canvas)
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<CanvasRenderingContext2D>(Adopt, new CanvasRenderingContext2D(runtime, shared, canvas));
}

// With no canvas to take a size from, the constructor leaves the target at its default size, and
// the resize below gives it the wanted one. No frame is open yet, so that resize flushes nothing.
// The dynamic_cast also yields null when the runtime's shared context is of another type, and the
// caller then gets a null reference.
ObjectRef<CanvasRenderingContext2D> CanvasRenderingContext2D::create(
    NativeContext& runtime, uint32_t width, uint32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto* shared = dynamic_cast<Shared2dContext*>(runtime.getShared2dContext());
    if (!shared || !runtime.glContext)
        return {};
    const RenderingRuntime rendering { runtime.glContext.get(), runtime.runtimeMode };
    ObjectRef<CanvasRenderingContext2D> context = create(rendering, *shared, nullptr);
    context->resize(width, height);
    return context;
}

CanvasRenderingContext2D::CanvasRenderingContext2D(
    const RenderingRuntime& runtime, Shared2dContext& shared, RenderingCanvas* canvas)
    : Canvas2DContextBase(runtime, canvas)
    , m_target(std::make_unique<CanvasRenderTarget>(ObjectRef<Shared2dContext>(&shared), id()))
{
    if (canvas)
        m_target->resize(canvas->width(), canvas->height());
    // The first size goes straight to the target, not through resizeTarget, so the viewport, the
    // scissor and the reported surface size have to be set here as well.
    m_viewport = m_scissor = { 0, 0, int32_t(m_target->width()), int32_t(m_target->height()) };
    // The renderer is built from the target's framebuffer and stencil buffer, so the target must
    // exist and its GL context be current before the renderer is created.
    m_target->makeCurrent();
    m_renderer = VectorRenderer::create(false, m_target->framebuffer(), m_target->stencilRenderbuffer());
    reportExtraMemory(contextNativeBytes);
    surfaceSized(m_target->width(), m_target->height(), bytesPerPixel);
}

// The order matters. The GL context is made current first, for the members that release GL
// objects. The renderer was given the target's framebuffer and stencil buffer, so it goes before
// the target, which is dropped last.
CanvasRenderingContext2D::~CanvasRenderingContext2D()
{
    m_target->glContext().makeCurrent();
    m_textureObject.reset();
    m_font.reset();
    m_renderer.reset();
    destroyBatchEntry();
    // The screen keeps a plain pointer to its owner. It is cleared only when it names this
    // context, so that another context that has taken the screen since stays its owner.
    if (GLContext* screen = runtime().screenContext; screen && screen->owner() == this)
        screen->setOwner(nullptr);
    m_target.reset();
}

void CanvasRenderingContext2D::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, canvasRenderingContext2DClass(), this);
}

// Surface ---------------------------------------------------------------------

void CanvasRenderingContext2D::makeCurrent()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_target->makeCurrent();
}

// Changes the size without flushing. All that follows from a new size hangs on the target
// reporting itself dirty after its resize; if it does not, the viewport, the texture copy and the
// reported memory stay as they are.
void CanvasRenderingContext2D::resizeTarget(uint32_t width, uint32_t height)
{
    m_target->resize(width, height);
    if (!m_target->isDirty())
        return;
    surfaceSized(m_target->width(), m_target->height(), bytesPerPixel);
    m_viewport = m_scissor = { 0, 0, int32_t(m_target->width()), int32_t(m_target->height()) };
    // The copy showed the contents that the resize clears.
    m_textureCopyValid = false;
    // Drawing pending from before the resize lands at its canvas coordinates
    // in the resized storage.
    if (m_inFrame)
        m_renderer->context().backend().viewport(float(m_target->width()), float(m_target->height()), 1);
}

// Unlike setWidth and setHeight, this ends an open frame at once, so pending drawing lands in the
// resized target. Without an open frame the target just stays dirty until a later flush binds it.
void CanvasRenderingContext2D::resize(uint32_t width, uint32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    resizeTarget(width, height);
    if (m_inFrame) {
        makeCurrent();
        flush(false);
    }
}

// An open frame stays open here and in setHeight, so setting the width and then the height does
// not draw the pending work in between at a half-changed size.
void CanvasRenderingContext2D::setWidth(uint32_t width)
{
    VOREL_ASSERT_MAIN_THREAD();
    resizeTarget(width, m_target->height());
}

void CanvasRenderingContext2D::setHeight(uint32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    resizeTarget(m_target->width(), height);
}

// The GL context is made current even when there is nothing to flush, so a caller can count on it
// afterwards in either case.
void CanvasRenderingContext2D::flushIfDirty()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (m_inFrame || m_target->isDirty())
        flush(false);
}

// Ends the renderer's frame, if one is open, into the target's framebuffer, which must be bound
// before endFrame. With no frame open, a dirty target or `force` leads only to the bind. m_state
// and m_saved are left alone, since the next beginFrame takes the drawing state from them.
void CanvasRenderingContext2D::flush(bool force)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_inFrame && !m_target->isDirty() && !force)
        return;
    makeCurrent();
    m_target->bind();
    if (m_inFrame) {
        GLStateCache::enable(GL_BLEND);
        // Source-over for premultiplied colours: a source of 0.5 with alpha 0.5 over a destination
        // of 1 gives 0.5 + 1 * (1 - 0.5) = 1.
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GLStateCache::disable(GL_STENCIL_TEST);
        m_renderer->endFrame(false);
        m_inFrame = false;
    }
}

// The gate that every drawing call passes before it touches the renderer. The GL context is made
// current even when a frame is already open, because other code may have switched it since the
// last call.
bool CanvasRenderingContext2D::openFrame()
{
    if (!m_renderer)
        return false;
    makeCurrent();
    if (!m_inFrame)
        beginFrame();
    return true;
}

// The renderer's own beginFrame comes first, as it resets the state that applyState then fills in.
// A move still pending from the last frame is dropped. The renderer's stack starts anew too, so no
// kept entry has a partner there any longer; clearing inRenderer makes restore() re-apply such
// entries itself instead of popping the renderer.
void CanvasRenderingContext2D::beginFrame()
{
    m_renderer->beginFrame(float(m_target->width()), float(m_target->height()), 1);
    applyState();
    m_hasPendingMove = false;
    m_inFrame = true;
    m_textureCopyValid = false;
    for (SavedState& saved : m_saved)
        saved.inRenderer = false;
}

// Before, a frame got back only the transform, alpha and composite operation,
// so a fillStyle set once turned white after the next present. Now the styles,
// line width and cap are given back too. Pinned by
// Canvas2DContext.StylesHoldAcrossFlushes.
void CanvasRenderingContext2D::applyState()
{
    const VectorTransform& t = m_state.transform;
    m_renderer->setTransform(t[0], t[1], t[2], t[3], t[4], t[5]);
    m_renderer->setGlobalAlpha(m_state.globalAlpha);
    // Codes 1 to 11 become the renderer's 0 to 10, and the rest become -1: 1 gives 0, 11 gives 10,
    // 0 and 12 give -1. m_state keeps the code as it was set, which is why fillIsOpaque compares
    // with 1 and not 0.
    m_renderer->setCompositeOperation(m_state.composite >= 1 && m_state.composite <= 11 ? m_state.composite - 1 : -1);
    applyStyle(m_state.fill, true);
    applyStyle(m_state.stroke, false);
    m_renderer->setLineWidth(m_state.lineWidth);
    m_renderer->setLineCap(m_state.lineCap);
}

// Sends one style to the renderer. The default case sends its colours outright, because restore()
// may return to it in a frame where another style is already set. Colours carry alpha in the low
// byte, so 0x000000ff is opaque black. The gradient case needs non-null bytes: setPaint sets them
// together with the kind, and the colour setters change the kind when they drop them.
void CanvasRenderingContext2D::applyStyle(const Style& style, bool fill)
{
    switch (style.kind) {
    case Style::Kind::RendererDefault:
        if (fill)
            m_renderer->setFillColor(0xffffffff);
        else
            m_renderer->setStrokeColor(0x000000ff);
        break;
    case Style::Kind::Color:
        if (fill)
            m_renderer->setFillColor(style.color);
        else
            m_renderer->setStrokeColor(style.color);
        break;
    case Style::Kind::Gradient:
        if (fill)
            m_renderer->setFillPaint(style.gradientType, style.gradient->data(), style.gradient->size());
        else
            m_renderer->setStrokePaint(style.gradientType, style.gradient->data(), style.gradient->size());
        break;
    }
}

// Transform and state ---------------------------------------------------------

// The kept transform follows the renderer's through the same products, so
// that re-applying it after a flush gives the very same matrix.
void CanvasRenderingContext2D::scale(float sx, float sy)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The calls for transform, alpha and composite operation record the value here and pass it on
    // only while a frame is open. Outside a frame they open none, as the next beginFrame sends the
    // recorded state.
    m_state.transform = multiplyTransform({ sx, 0, 0, sy, 0, 0 }, m_state.transform);
    if (m_inFrame)
        m_renderer->scale(sx, sy);
}

void CanvasRenderingContext2D::rotate(float angle)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    // The angle is in radians. A point maps to x' = cs * x - sn * y and y' = sn * x + cs * y, so a
    // quarter turn takes (1, 0) to (0, 1), which is clockwise on a canvas whose y grows downwards.
    m_state.transform = multiplyTransform({ cs, sn, -sn, cs, 0, 0 }, m_state.transform);
    if (m_inFrame)
        m_renderer->rotate(angle);
}

void CanvasRenderingContext2D::translate(float tx, float ty)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_state.transform = multiplyTransform({ 1, 0, 0, 1, tx, ty }, m_state.transform);
    if (m_inFrame)
        m_renderer->translate(tx, ty);
}

void CanvasRenderingContext2D::transform(float m11, float m12, float m21, float m22, float dx, float dy)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_state.transform = multiplyTransform({ m11, m12, m21, m22, dx, dy }, m_state.transform);
    if (m_inFrame)
        m_renderer->transform(m11, m12, m21, m22, dx, dy);
}

void CanvasRenderingContext2D::setTransform(float a, float b, float c, float d, float e, float f)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Replaces the matrix instead of multiplying it. A point maps to x' = a * x + c * y + e and y'
    // = b * x + d * y + f, the layout that transformQuad reads.
    m_state.transform = { a, b, c, d, e, f };
    if (m_inFrame)
        m_renderer->setTransform(a, b, c, d, e, f);
}

void CanvasRenderingContext2D::save()
{
    VOREL_ASSERT_MAIN_THREAD();
    SavedState saved { m_state, false };
    if (m_inFrame) {
        // The counts before and after tell whether the renderer really pushed a state. If it did
        // not, the entry is kept here all the same with inRenderer false, and restore() will not
        // pop a renderer state that belongs to an earlier save.
        const int32_t before = m_renderer->context().stateCount();
        m_renderer->save();
        saved.inRenderer = m_renderer->context().stateCount() > before;
    }
    m_saved.push_back(std::move(saved));
}

// Pops the kept state and brings the renderer in line with it; with nothing saved it does nothing.
// For example, after save, flush, a new frame and clip, the entry's inRenderer is false and the
// renderer holds one state, so that state is reset and then filled by applyState. An entry pushed
// in this same frame is left to the renderer's own restore.
void CanvasRenderingContext2D::restore()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_saved.empty())
        return;
    SavedState saved = std::move(m_saved.back());
    m_saved.pop_back();
    m_state = std::move(saved.state);
    if (!m_inFrame)
        return;
    if (saved.inRenderer) {
        m_renderer->restore();
        return;
    }
    // Saved before this frame began: the renderer's one state drops the
    // clip set since, and gets the restored state.
    if (m_renderer->context().stateCount() == 1)
        m_renderer->restore();
    applyState();
}

void CanvasRenderingContext2D::setGlobalAlpha(float alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_state.globalAlpha = alpha;
    if (m_inFrame)
        m_renderer->setGlobalAlpha(alpha);
}

void CanvasRenderingContext2D::setCompositeOperation(int32_t code)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_state.composite = code;
    // Any code outside 1..11 reaches the renderer as one it blends as copy.
    if (m_inFrame)
        m_renderer->setCompositeOperation(code >= 1 && code <= 11 ? code - 1 : -1);
}

// Styles ----------------------------------------------------------------------

void CanvasRenderingContext2D::setFillColor(uint32_t rgba)
{
    VOREL_ASSERT_MAIN_THREAD();
    // m_state is written before the frame check because, with no frame open, openFrame is what
    // delivers the style: beginFrame runs applyState, which reads it from here. The stroke colour,
    // line width, line cap and gradient setters rely on the same order.
    m_state.fill.kind = Style::Kind::Color;
    m_state.fill.color = rgba;
    m_state.fill.gradient = nullptr;
    if (m_inFrame)
        m_renderer->setFillColor(rgba);
    else
        openFrame();
}

void CanvasRenderingContext2D::setStrokeColor(uint32_t rgba)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_state.stroke.kind = Style::Kind::Color;
    m_state.stroke.color = rgba;
    m_state.stroke.gradient = nullptr;
    if (m_inFrame)
        m_renderer->setStrokeColor(rgba);
    else
        openFrame();
}

// Shared by fill and stroke. The header is checked before any state is touched, so a rejected
// buffer leaves the old style in force. The style's solid colour is not overwritten, since
// drawText still takes its colour from there.
void CanvasRenderingContext2D::setPaint(bool fill, int32_t type, const void* buffer, size_t byteLength)
{
    // Before, a buffer shorter than its header still opened a frame and
    // dropped the style; now it changes nothing. Pinned by
    // Canvas2DContext.ShortGradientBufferChangesNothing.
    if (!buffer || !readGradientHeader(type, buffer, byteLength)) {
        log(LogLevel::Error, "CanvasRenderingContext2D: gradient of type %d with %zu bytes is not drawn", type,
            byteLength);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    Style& style = fill ? m_state.fill : m_state.stroke;
    style.kind = Style::Kind::Gradient;
    style.gradientType = type;
    // The bytes are copied because the style is sent again at later frames, when the caller's
    // buffer may be gone. They are const and shared, so the copies of the state that save() makes
    // do not duplicate them.
    style.gradient = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + byteLength);
    if (!m_inFrame) {
        openFrame();
        return;
    }
    makeCurrent();
    applyStyle(style, fill);
}

void CanvasRenderingContext2D::setFillPaint(int32_t type, const void* buffer, size_t byteLength)
{
    VOREL_ASSERT_MAIN_THREAD();
    setPaint(true, type, buffer, byteLength);
}

void CanvasRenderingContext2D::setStrokePaint(int32_t type, const void* buffer, size_t byteLength)
{
    VOREL_ASSERT_MAIN_THREAD();
    setPaint(false, type, buffer, byteLength);
}

void CanvasRenderingContext2D::setLineWidth(float width)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_state.lineWidth = width;
    if (m_inFrame)
        m_renderer->setLineWidth(width);
    else
        openFrame();
}

void CanvasRenderingContext2D::setLineCap(int32_t cap)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_state.lineCap = cap;
    if (m_inFrame)
        m_renderer->setLineCap(cap);
    else
        openFrame();
}

// Paths -----------------------------------------------------------------------

void CanvasRenderingContext2D::sendPendingMove()
{
    // A move is held back until a segment needs it, so only the last of several moves in a row is
    // sent: moveTo(0, 0), moveTo(5, 5), lineTo(9, 5) reaches the renderer as a move to (5, 5) and
    // a line. Clearing the flag lets the next segment continue the same subpath. Call it only with
    // a frame open.
    if (!m_hasPendingMove)
        return;
    m_hasPendingMove = false;
    m_renderer->moveTo(m_pendingMoveX, m_pendingMoveY);
}

void CanvasRenderingContext2D::beginPath()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (openFrame())
        m_renderer->beginPath();
}

void CanvasRenderingContext2D::closePath()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (openFrame())
        m_renderer->closePath();
}

void CanvasRenderingContext2D::moveTo(float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The frame has to be opened before the move is recorded: beginFrame clears m_hasPendingMove
    // and would lose it.
    if (!openFrame())
        return;
    m_pendingMoveX = x;
    m_pendingMoveY = y;
    m_hasPendingMove = true;
}

void CanvasRenderingContext2D::lineTo(float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!openFrame())
        return;
    sendPendingMove();
    m_renderer->lineTo(x, y);
}

void CanvasRenderingContext2D::quadraticCurveTo(float cx, float cy, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!openFrame())
        return;
    sendPendingMove();
    m_renderer->quadTo(cx, cy, x, y);
}

void CanvasRenderingContext2D::bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!openFrame())
        return;
    sendPendingMove();
    m_renderer->bezierTo(c1x, c1y, c2x, c2y, x, y);
}

void CanvasRenderingContext2D::arc(bool anticlockwise, float x, float y, float radius, float startAngle, float endAngle)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!openFrame())
        return;
    sendPendingMove();
    m_renderer->arc(anticlockwise, x, y, radius, startAngle, endAngle);
}

void CanvasRenderingContext2D::rect(float x, float y, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A pending move stays pending: rect starts a subpath of its own.
    if (openFrame())
        m_renderer->rect(x, y, width, height);
}

void CanvasRenderingContext2D::fill()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (openFrame())
        m_renderer->fill();
}

void CanvasRenderingContext2D::stroke()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (openFrame())
        m_renderer->stroke();
}

void CanvasRenderingContext2D::clip()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (openFrame())
        m_renderer->clip();
}

// Transforms the rectangle's corners and culls it by their bounding box. Negative sizes are turned
// round first: x = 10 with w = -4 spans 6 to 10. Corners come out as left-bottom, left-top,
// right-bottom, right-top. Touching an edge is not enough: on a target 300 wide, a quad starting
// at 300 is dropped. A rotated quad may be kept though only its box overlaps the target.
std::optional<CanvasRenderingContext2D::Quad> CanvasRenderingContext2D::transformQuad(
    float x, float y, float w, float h) const
{
    const float left = w < 0 ? x + w : x;
    const float top = h < 0 ? y + h : y;
    const float right = left + std::fabs(w);
    const float bottom = top + std::fabs(h);
    Quad quad {};
    const float corners[4][2] = { { left, bottom }, { left, top }, { right, bottom }, { right, top } };
    // The maxima can start at -1 because they are only tested for being above 0; a quad wholly to
    // the left of or above the target fails that test either way.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -1, maxY = -1;
    const VectorTransform& t = m_state.transform;
    for (size_t i = 0; i < 4; ++i) {
        const float cx = corners[i][0];
        const float cy = corners[i][1];
        quad[i].x = t[0] * cx + t[2] * cy + t[4];
        quad[i].y = t[1] * cx + t[3] * cy + t[5];
        minX = std::min(minX, quad[i].x);
        minY = std::min(minY, quad[i].y);
        maxX = std::max(maxX, quad[i].x);
        maxY = std::max(maxY, quad[i].y);
    }
    if (maxX > 0 && maxY > 0 && minX < float(m_target->width()) && minY < float(m_target->height()))
        return quad;
    return std::nullopt;
}

// A negative width or height still has an area and passes. The determinant is taken in double
// because a tiny scale would vanish in float: 1e-30 * 1e-30 underflows to 0 there, while double
// holds 1e-60.
bool CanvasRenderingContext2D::keepsArea(float w, float h) const
{
    const VectorTransform& t = m_state.transform;
    // Exact in double: a product of two floats fits its mantissa, so the
    // determinant is 0 only for a transform that really is singular.
    return w != 0 && h != 0 && double(t[0]) * double(t[3]) - double(t[1]) * double(t[2]) != 0;
}

bool CanvasRenderingContext2D::coversTheTarget(const Quad& quad) const
{
    const VectorTransform& t = m_state.transform;
    const VectorState& drawn = m_renderer->context().state();
    // Without the shear and rotation terms the quad is an upright rectangle, and its bounds below
    // are the quad itself; a rotated one would have bounds larger than what it paints. Any clip
    // also gives false, whatever its extent. A false answer only means that the old content is
    // kept.
    if (t[1] != 0 || t[2] != 0 || drawn.clip)
        return false;
    const auto [minX, maxX] = std::minmax({ quad[0].x, quad[1].x, quad[2].x, quad[3].x });
    const auto [minY, maxY] = std::minmax({ quad[0].y, quad[1].y, quad[2].y, quad[3].y });
    return minX <= 0 && minY <= 0 && maxX >= float(m_target->width()) && maxY >= float(m_target->height());
}

// Written as !(alpha >= 1) so that a NaN alpha counts as not opaque. A colour's alpha is its low
// byte, so 0x112233ff is opaque and 0x11223380 is not. Gradients are answered with false without
// looking at their stops.
bool CanvasRenderingContext2D::fillIsOpaque() const
{
    constexpr int32_t sourceOver = 1;
    if (m_state.composite != sourceOver || !(m_state.globalAlpha >= 1))
        return false;
    switch (m_state.fill.kind) {
    case Style::Kind::RendererDefault:
        return true; // white
    case Style::Kind::Color:
        return (m_state.fill.color & 0xff) == 0xff;
    case Style::Kind::Gradient:
        return false;
    }
    return false;
}

// A fill or clear over the whole canvas leaves nothing of the content before
// it, so the screen's copy of that content need not come back (the common
// frame that starts by painting its background costs no copy).
void CanvasRenderingContext2D::fillRect(float x, float y, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A rectangle without area is dropped, as zero-sized ones always were to
    // be: before, one of width 0, or squashed flat by the transform, reached
    // the renderer and drew a line. The renderer now covers nothing for it
    // either (PathTessellator::expandFill); this keeps it from opening a
    // frame. Pinned by Canvas2DContext.CulledRectanglesOpenNoFrame.
    if (!keepsArea(width, height))
        return;
    // Culling comes before openFrame, so an off-target rectangle opens no frame. coversTheTarget
    // comes after it, because it reads the renderer's current state.
    const std::optional<Quad> quad = transformQuad(x, y, width, height);
    if (!quad || !openFrame())
        return;
    if (fillIsOpaque() && coversTheTarget(*quad))
        m_target->forgetShownContent();
    // The renderer gets the rectangle untransformed and applies its own matrix; the quad above
    // serves only the tests.
    m_renderer->fillRect(x, y, width, height);
}

// Follows fillRect, but without the opacity test: a clear leaves nothing of the old pixels
// whatever the fill style or alpha, so covering the target is enough.
void CanvasRenderingContext2D::clearRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!keepsArea(float(width), float(height)))
        return;
    const std::optional<Quad> quad = transformQuad(float(x), float(y), float(width), float(height));
    if (!quad || !openFrame())
        return;
    if (coversTheTarget(*quad))
        m_target->forgetShownContent();
    m_renderer->clearRect(float(x), float(y), float(width), float(height));
}

// Text ------------------------------------------------------------------------

CanvasFont& CanvasRenderingContext2D::getFont()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_font)
        m_font = std::make_unique<CanvasFont>();
    return *m_font;
}

void CanvasRenderingContext2D::setFontPath(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    getFont().setFontPath(path);
}

void CanvasRenderingContext2D::setFontInfo(float size, bool bold, bool italic)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Only recorded, not checked. Each text call passes these values to the font and tests the
    // size itself.
    m_fontSize = size;
    m_bold = bold;
    m_italic = italic;
}

void CanvasRenderingContext2D::setTextBaseline(const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr std::string_view names[] = { "alphabetic", "top", "hanging", "middle", "ideographic", "bottom" };
    // Unknown names fall back to 3, the index of "middle", while a context on which this was never
    // called uses 0, "alphabetic". The order of the table is the numbering that the font receives,
    // so entries must not be moved.
    m_textBaseline = 3;
    for (int32_t i = 0; i < int32_t(std::size(names)); ++i) {
        if (name == names[i])
            m_textBaseline = i;
    }
}

void CanvasRenderingContext2D::setTextAlign(const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Every name other than "center" and "right" gives 0, "left" among them.
    m_textAlign = name == "center" ? 1 : name == "right" ? 2 : 0;
}

void CanvasRenderingContext2D::drawText(bool stroke, const std::string& text, float x, float y)
{
    // openFrame is tested last, so that empty text or a zero size does not open a frame. It must
    // still come before getLineWidth below, since beginFrame is what gives the renderer the kept
    // line width.
    if (std::fabs(m_fontSize) < minimumFontSize || text.empty() || !openFrame())
        return;
    CanvasFont& font = getFont();
    const uint32_t color = stroke ? m_state.stroke.color : m_state.fill.color;
    const float lineWidth = m_renderer->getLineWidth();
    std::unique_ptr<TextCmd> record = stroke ? font.makeStrokeText(text, color, m_bold, m_italic, m_textBaseline,
                                          m_textAlign, m_state.transform, x, y, m_fontSize, lineWidth)
                                             : font.makeFillText(text, color, m_bold, m_italic, m_textBaseline,
                                                 m_textAlign, m_state.transform, x, y, m_fontSize, lineWidth);
    // The font may return no record, and then nothing is drawn. Otherwise the record is handed
    // over to the renderer.
    if (record)
        m_renderer->drawText(std::move(record));
}

void CanvasRenderingContext2D::fillText(const std::string& text, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    drawText(false, text, x, y);
}

void CanvasRenderingContext2D::strokeText(const std::string& text, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    drawText(true, text, x, y);
}

float CanvasRenderingContext2D::measureText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (std::fabs(m_fontSize) < minimumFontSize || text.empty())
        return 0;
    // The transform is not passed on, so the width is in canvas units before any scaling.
    // Measuring needs no renderer frame and opens none.
    return getFont().measureWidth(text, m_bold, m_italic, m_fontSize);
}

int32_t CanvasRenderingContext2D::cutTextToWidth(std::string_view text, float width)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (std::fabs(m_fontSize) < minimumFontSize || text.empty())
        return -1;
    return getFont().cutTextToWidth(text, m_bold, m_italic, width, m_fontSize);
}

} // namespace vorel
