// The checks follow one shape: each validateX reports through
// validationError() and returns false, and an operation runs its checks in
// order before its first GL call, so nothing reaches GL half-checked and the
// context's records change only when the call is made.
//
// Before a buffer, program or draw call the GL binding is compared with the
// context's own and re-issued through the state cache when another user of the
// same GL context (the 2D context on the screen) moved it, so that the sizes
// checked are those of the buffers GL will read.
#include "rt2/graphics/WebGLRenderingContext.h"

#include "platform/eagl/ExtensionList.h"
#include "rt2/base/Assert.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/DefaultFramebufferBinding.h"
#include "rt2/graphics/GLBatchContextEntry.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ShaderCompileStack.h"
#include "rt2/graphics/ShaderSourceGuard.h"
#include "rt2/graphics/TextureSampling.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <limits>

namespace vorel {

namespace {

// What a GL context of its own costs besides its buffers (the driver's
// context state and command buffers), as measured on Mesa; the collector
// hears of it, so that dropped offscreen contexts are collected in time.
constexpr size_t glContextNativeBytes = size_t(2) << 20;

// Any value without a case, GL_NO_ERROR included, comes out as the framebuffer error, so pass
// error codes only.
const char* glErrorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    }
}

// The bytes of one component, or 0 for a type that is not accepted. vertexAttribPointer refuses a
// type of size 0, so a recorded attribute has an element size of at least 1 and the division by
// the stride in vertexLimit never meets a zero.
uint32_t vertexTypeSize(GLenum type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
        return 2;
    case GL_FLOAT:
        return 4;
    default:
        return 0;
    }
}

bool isBufferUsage(GLenum usage)
{
    return usage == GL_STREAM_DRAW || usage == GL_STATIC_DRAW || usage == GL_DYNAMIC_DRAW;
}

// The number of whole elements in `count` values: 7 floats taken as vec3 give 7 / 3 = 2, and the
// seventh is not read. The quotient is limited to the largest GLsizei before the cast, as a larger
// size_t would turn into a wrong or negative count. `per` must not be 0.
GLsizei elementCount(size_t count, size_t per)
{
    return GLsizei(std::min<size_t>(count / per, size_t(std::numeric_limits<GLsizei>::max())));
}

} // namespace

// Only a context without a canvas or with the main canvas gets the screen's GL context here. Any
// other is returned without one, and makeCurrent attaches it at the first call that needs GL, when
// it is known whether the screen is taken.
ObjectRef<WebGLRenderingContext> WebGLRenderingContext::create(
    const RenderingRuntime& runtime, RenderingCanvas* canvas, uint32_t attributes)
{
    VOREL_ASSERT_MAIN_THREAD();
    VOREL_ASSERT(runtime.screenContext && "a WebGL context needs the runtime's screen GL context");
    ObjectRef<WebGLRenderingContext> context(Adopt, new WebGLRenderingContext(runtime, canvas, attributes));
    // The size is recorded before the attach, which takes the first viewport
    // and scissor box from it.
    if (canvas) {
        // No GL context is attached yet, so resize only records the numbers; the device's limit is
        // applied at the attach. The size made with is kept apart, because the canvas may be
        // resized before that happens.
        context->resize(canvas->width(), canvas->height());
        context->m_madeWidth = canvas->width();
        context->m_madeHeight = canvas->height();
    }
    if (!canvas || canvas->isMainCanvas())
        context->attachGLContext(runtime.screenContext);
    return context;
}

WebGLRenderingContext::WebGLRenderingContext(
    const RenderingRuntime& runtime, RenderingCanvas* canvas, uint32_t attributes)
    : WebGLRenderingContextBase(runtime, canvas)
    , m_attributes(attributes)
{
}

WebGLRenderingContext::~WebGLRenderingContext()
{
    // The bindings go first, while the contexts their objects were made on
    // are still alive to delete them on.
    m_backingTexture.reset();
    m_vertexAttribs.clear();
    releaseBindings();
    releaseGLContext();
    // A batch stream naming this context from now on finds no entry.
    m_batchEntry.reset();
}

void WebGLRenderingContext::setBatchEntry(std::unique_ptr<GLBatchContextEntry> entry)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_batchEntry = std::move(entry);
}

// Gives up the screen and the context's own GL context. The destructor calls it after the bindings
// are released, since afterwards m_glContext is null and no GL call can be made through this
// object.
void WebGLRenderingContext::releaseGLContext()
{
    GLContext* screen = runtime().screenContext;
    // A context that draws offscreen can own the screen too, having taken it in
    // drawToDrawingBuffer or presentOffscreenFrame. A pointer left there would outlive this
    // object.
    if (screen->owner() == this)
        screen->setOwner(nullptr);
    if (m_ownGLContext) {
        m_ownGLContext->setOwner(nullptr);
        // The home is shared with the objects made here, some of which a script may still hold. It
        // is told before the GL context is let go, so that their homeContext() gives null from
        // then on and not a pointer to a context that is gone.
        m_objectHome->contextDestroyed();
        m_ownGLContext = nullptr;
    }
    m_glContext = nullptr;
}

// Attaches `context`, or with null picks one. The screen's GL context is taken when it has no
// owner, no other canvas is shown and the runtime's mode is not 1; otherwise a child of it is
// made, which draws into a backing texture. The steps after that are in a fixed order: owner and
// home, size, state, then the offscreen buffers, which need all of these.
void WebGLRenderingContext::attachGLContext(GLContext* context)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLContext* screen = runtime().screenContext;
    if (!context) {
        context = screen;
        if (runtime().mode == 1 || screen->owner() || anotherCanvasIsShown()) {
            // When no child can be made, m_glContext stays null, so the next makeCurrent comes
            // back here and tries again.
            m_ownGLContext = GLContext::create(screen, m_attributes);
            if (!m_ownGLContext)
                return;
            reportExtraMemory(glContextNativeBytes);
            context = m_ownGLContext.get();
        }
    }
    m_glContext = context;
    m_objectHome = GLObjectHome::create(*context);
    context->setOwner(this);
    // A GL context that attaches at the first call attaches as if it had when
    // the context was made: at the size made with, which the first boxes take,
    // and then resized to the canvas's size now, as a later resize would be.
    const uint32_t width = m_width;
    const uint32_t height = m_height;
    // This overwrites m_width and m_height, which is why the present size was copied out first. A
    // canvas made at 300 x 150 and now 800 x 600 starts with boxes of 300 x 150, and the resize at
    // the end then records 800 x 600.
    recordLimitedSize(m_madeWidth, m_madeHeight);
    initGLState();
    m_glContext->makeCurrent();
    // GL takes the first boxes at once: the screen's GL context has no surface
    // to size its own by, and a child's scissor box starts empty.
    m_glContext->setScreenViewport(true);
    // Only a child has a parent. On the screen's GL context there is no backing texture to make.
    if (m_glContext->parent())
        attachOffscreenBuffers();
    // Compared with the size made with, not with the limited m_width: an unchanged canvas of 5000
    // on a device limited to 4096 would otherwise be resized, and warned about, a second time.
    if (width != m_madeWidth || height != m_madeHeight)
        resize(width, height);
}

void WebGLRenderingContext::attachOffscreenBuffers()
{
    // Made and bound past createTexture and bindTexture: the backing texture
    // is not the script's, so the texture memory manager never hears of it.
    m_backingTexture = WebGLTexture::create(m_objectHome);
    // The sampling parameters below go to whatever texture is bound on the active unit, so the
    // backing texture has to be bound first, both as an object in the state cache and as a name in
    // GL.
    GLStateCache::bindTextureObject(GL_TEXTURE_2D, m_backingTexture.get());
    GLStateCache::bindTexture(GL_TEXTURE_2D, m_backingTexture->name());
    setLinearClampedSampling();
    // The size recorded at the attach applies at once, as a resize would;
    // without it the offscreen buffers would have no viewport and no stencil.
    m_glContext->setSize(int(m_width), int(m_height));
    applyOffscreenSize();
}

// The screen shows the main canvas. Another canvas on the screen's GL context
// would meet the runtime's own drawing there (the main canvas's copy) and take
// the screen's size and scale for its pixels, so it draws offscreen. A canvas
// drawn before any canvas is shown (made, drawn, then added to the page) may
// still take the screen, as it usually becomes the one shown.
bool WebGLRenderingContext::anotherCanvasIsShown() const
{
    // The runtime may have no mainCanvas function, or the function may give null; both mean that
    // no canvas is shown yet.
    const RenderingCanvas* shown = runtime().mainCanvas ? runtime().mainCanvas() : nullptr;
    return shown && shown != canvas();
}

// Fills in the records that the later checks and box mappings read. It runs once for each attach,
// after the size is recorded, because the first viewport and scissor box are taken from m_width
// and m_height.
void WebGLRenderingContext::initGLState()
{
    m_glContext->makeCurrent();
    // GL writes two integers for this query, the largest width and the largest height.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, m_maxViewportDims.data());
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
    m_hasElementIndexUint = hasGLExtension("GL_OES_element_index_uint");
    m_defaultFramebuffer = m_glContext->defaultFramebuffer();
    m_unpackPremultiplyAlpha = false;
    m_depthWriteMask = true;
    m_clearDepth = 1;
    // The boxes start as the drawing buffer, which is the canvas, on the screen
    // as offscreen: a page that never calls viewport draws over its canvas
    // whatever its size. On the screen they are canvas pixels like any box the
    // page sets, mapped to the screen. Only a context without a canvas (the
    // display list's) draws over the whole screen.
    m_viewport = m_scissor = canvas() || m_glContext->parent()
        ? GLBox { 0, 0, clampToInteger<GLsizei>(double(m_width)), clampToInteger<GLsizei>(double(m_height)) }
        : GLBox { 0, 0, ScreenMetrics::getScreenWidth(), ScreenMetrics::getScreenHeight() };
    // resize alone would keep entries from before, so the vector is emptied first. It gets as many
    // records as the state cache has, which makes its size the bound that vertexAttribPointer
    // checks an index against.
    m_vertexAttribs.clear();
    m_vertexAttribs.resize(m_glContext->stateCache().record().vertexAttribs.size());
}

// Each operation starts here, which is also where a context made without a GL context gets one.
// The second test is needed because the attach can fail and leave m_glContext null.
void WebGLRenderingContext::makeCurrent()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_glContext)
        attachGLContext(nullptr);
    if (m_glContext)
        m_glContext->makeCurrent();
}

// Records the canvas's new size and carries it to GL. Without a GL context it is only noted, on
// the screen the box mapping is brought up to date, and offscreen the buffers are allocated again.
// An equal size returns at once, so the offscreen content is not thrown away for nothing.
void WebGLRenderingContext::resize(uint32_t width, uint32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (width == m_width && height == m_height)
        return;
    // There is no device limit to apply yet; attachGLContext does that once it has a GL context to
    // ask.
    if (!m_glContext) {
        m_width = width;
        m_height = height;
        return;
    }
    recordLimitedSize(width, height);
    if (!m_glContext->parent()) {
        // The boxes stay as they are, as a browser's viewport does not follow
        // its canvas; but the main canvas's new size has moved their mapping
        // to the screen, and GL follows it now, so that a draw and a read-back
        // right after the resize agree.
        if (m_glContext->owner() == this)
            m_glContext->setScreenViewport(true);
        return;
    }
    // The calls below work on the current GL context, and resize may be called while another one
    // is current.
    m_glContext->makeCurrent();
    m_glContext->setSize(int(m_width), int(m_height));
    applyOffscreenSize();
}

// Limits each side on its own, so 5000 x 1000 on a device with a limit of 4096 becomes 4096 x 1000
// and the proportions change. It needs m_glContext, which knows the limit.
void WebGLRenderingContext::recordLimitedSize(uint32_t width, uint32_t height)
{
    // A negative limit would become a huge number in the cast to uint32_t and let every size
    // through, so it is raised to 0 first.
    const uint32_t limit = uint32_t(std::max(m_glContext->maxTextureSize(), 0));
    if (width > limit || height > limit) {
        log(LogLevel::Warning, "CanvasResize(%d, %d) exceeds the limitted size(%d) of this device.", int(width),
            int(height), int(limit));
    }
    m_width = std::min(width, limit);
    m_height = std::min(height, limit);
}

// Allocates color, depth and stencil at the recorded size. The callers have made the child's GL
// context current and given it the same size through setSize.
void WebGLRenderingContext::applyOffscreenSize()
{
    // Held until the end of the method: the backing texture is attached to whichever framebuffer
    // is bound, and a script may have one of its own bound when the canvas is resized.
    DefaultFramebufferBinding binding(m_defaultFramebuffer);
    allocateBackingTexture();
    m_glContext->resizeBuffers(int(m_width), int(m_height));
    // The backing texture's 4 bytes a pixel, and as many for depth and stencil.
    surfaceSized(m_width, m_height, 8);
}

void WebGLRenderingContext::allocateBackingTexture()
{
    // The script's binding on the active unit is put back afterwards: a resize
    // must not change what the script has bound.
    const GLStateRecord& record = m_glContext->stateCache().record();
    const GLTextureUnitState& unit = record.units[record.activeUnit];
    // `unit` refers to the live record, which the binds below change, so the object and the name
    // are both copied out before. The counted reference keeps the texture alive while it is off
    // the unit.
    ObjectRef<GLTextureObject> previous = unit.objects[0];
    const GLuint previousName = unit.names[0];
    GLStateCache::bindTextureObject(GL_TEXTURE_2D, m_backingTexture.get());
    GLStateCache::bindTexture(GL_TEXTURE_2D, m_backingTexture->name());
    // Null pixels give storage without defined contents, so what was drawn before a resize is
    // gone.
    texImage2DUnchecked(
        GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_width), GLsizei(m_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The size recorded here is what drawToDrawingBuffer and presentOffscreenFrame read back
    // through width() and height() to copy the frame.
    m_backingTexture->setImageInfo(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, GL_UNSIGNED_BYTE, false, false);
    // This takes the GL name from the texture and attaches to the framebuffer that the state cache
    // records as bound, which is why applyOffscreenSize puts the default one in place first.
    framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_backingTexture.get(), 0);
    GLStateCache::bindTextureObject(GL_TEXTURE_2D, previous.get());
    GLStateCache::bindTexture(GL_TEXTURE_2D, previousName);
}

// With a canvas the change goes to the canvas, so that its size and this context's do not drift
// apart. Without one the context is resized directly and the other side stays as it is.
// setCanvasHeight mirrors this.
void WebGLRenderingContext::setCanvasWidth(uint32_t width)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (RenderingCanvas* target = canvas())
        target->setWidth(width);
    else
        resize(width, m_height);
}

void WebGLRenderingContext::setCanvasHeight(uint32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (RenderingCanvas* target = canvas())
        target->setHeight(height);
    else
        resize(m_width, height);
}

// Makes this the context the screen shows. If it already is, nothing happens. If the screen is
// free and no GL context is attached yet, the screen's own is attached and later draws go straight
// there. Otherwise this context takes the screen over and its backing texture is copied to it.
void WebGLRenderingContext::drawToDrawingBuffer()
{
    VOREL_ASSERT_MAIN_THREAD();
    GLContext* screen = runtime().screenContext;
    if (screen->owner() == this)
        return;
    // A context that already draws offscreen stays there: its framebuffers
    // and state live in its own GL context, so it is shown by the blit below.
    if (!screen->owner() && !m_glContext) {
        attachGLContext(screen);
        return;
    }
    screen->setOwner(this);
    // A context that draws on the screen's GL context has no backing texture and nothing to copy.
    if (m_backingTexture)
        screen->drawingBuffer(
            m_backingTexture->name(), GLsizei(m_backingTexture->width()), GLsizei(m_backingTexture->height()), false);
}

// Copies the current offscreen frame to the screen. Unlike drawToDrawingBuffer it does not stop
// when this context owns the screen already, so each call brings over what has been drawn since
// the last one.
void WebGLRenderingContext::presentOffscreenFrame()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_glContext || !m_glContext->parent() || !m_backingTexture)
        return;
    GLContext* screen = runtime().screenContext;
    screen->setOwner(this);
    screen->drawingBuffer(
        m_backingTexture->name(), GLsizei(m_backingTexture->width()), GLsizei(m_backingTexture->height()), false);
}

// True when draws land on the screen itself: the GL context has no parent and its default
// framebuffer is bound. It asks the state cache and not m_boundFramebuffer, so it follows what GL
// has bound, whoever bound it. An attached GL context is required.
bool WebGLRenderingContext::isOnScreen() const
{
    return !m_glContext->parent() && m_glContext->stateCache().record().framebuffer == m_defaultFramebuffer;
}

// Boxes are kept in canvas pixels. They are mapped only for the screen; in a backing texture or a
// script's framebuffer they already are the target's pixels.
GLBox WebGLRenderingContext::toTarget(GLBox box) const
{
    return isOnScreen() ? mapCanvasBoxToScreen(box) : box;
}

// Tells the screen's GL context that there is something new to show. Offscreen draws are left out,
// as they reach the screen through a copy, and so are draws into a script's framebuffer.
void WebGLRenderingContext::markFrame()
{
    if (!m_glContext->parent() && !m_boundFramebuffer)
        m_glContext->setDrawingBufferInUse(true);
}

// Writes to the log and nothing else. The error is not stored for getError, which asks GL, and GL
// never saw the refused call.
void WebGLRenderingContext::validationError(const char* operation, GLenum error, const char* message) const
{
    log(LogLevel::Error, "WebGL.%s: Error(%s): %s", operation, glErrorName(error), message);
}

bool WebGLRenderingContext::validateBlendFactor(const char* operation, GLenum factor) const
{
    switch (factor) {
    case GL_ZERO:
    case GL_ONE:
    case GL_SRC_COLOR:
    case GL_ONE_MINUS_SRC_COLOR:
    case GL_DST_COLOR:
    case GL_ONE_MINUS_DST_COLOR:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case GL_DST_ALPHA:
    case GL_ONE_MINUS_DST_ALPHA:
    case GL_CONSTANT_COLOR:
    case GL_ONE_MINUS_CONSTANT_COLOR:
    case GL_CONSTANT_ALPHA:
    case GL_ONE_MINUS_CONSTANT_ALPHA:
    case GL_SRC_ALPHA_SATURATE:
        return true;
    default:
        validationError(operation, GL_INVALID_ENUM, "invalid blend factor");
        return false;
    }
}

// The eight comparison functions have consecutive values from GL_NEVER to GL_ALWAYS, so a range
// check covers them all.
bool WebGLRenderingContext::validateStencilFunc(const char* operation, GLenum func) const
{
    if (func >= GL_NEVER && func <= GL_ALWAYS)
        return true;
    validationError(operation, GL_INVALID_ENUM, "invalid function");
    return false;
}

bool WebGLRenderingContext::validateStencilOp(const char* operation, GLenum op) const
{
    switch (op) {
    case GL_ZERO:
    case GL_KEEP:
    case GL_REPLACE:
    case GL_INCR:
    case GL_DECR:
    case GL_INVERT:
    case GL_INCR_WRAP:
    case GL_DECR_WRAP:
        return true;
    default:
        validationError(operation, GL_INVALID_ENUM, "invalid stencil operation");
        return false;
    }
}

bool WebGLRenderingContext::validateFace(const char* operation, GLenum face) const
{
    if (face == GL_FRONT || face == GL_BACK || face == GL_FRONT_AND_BACK)
        return true;
    validationError(operation, GL_INVALID_ENUM, "invalid face");
    return false;
}

// Zero passes, since GL accepts an empty box; only a negative side is refused. x and y are not
// looked at, because a box may start outside the target.
bool WebGLRenderingContext::validateSize(const char* operation, GLsizei width, GLsizei height) const
{
    if (width >= 0 && height >= 0)
        return true;
    validationError(operation, GL_INVALID_VALUE, "width or height < 0");
    return false;
}

bool WebGLRenderingContext::validateDrawMode(const char* operation, GLenum mode) const
{
    // The modes run from GL_POINTS, which is 0, to GL_TRIANGLE_FAN, which is 6, without a gap, and
    // GLenum is unsigned, so one comparison is enough.
    if (mode <= GL_TRIANGLE_FAN)
        return true;
    validationError(operation, GL_INVALID_ENUM, "invalid draw mode");
    return false;
}

// State ------------------------------------------------------------------

void WebGLRenderingContext::activeTexture(GLenum texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLStateCache::activeTexture(texture);
}

void WebGLRenderingContext::blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glBlendColor(red, green, blue, alpha);
}

void WebGLRenderingContext::blendEquation(GLenum mode)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glBlendEquation(mode);
}

void WebGLRenderingContext::blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glBlendEquationSeparate(modeRGB, modeAlpha);
}

void WebGLRenderingContext::blendFunc(GLenum sfactor, GLenum dfactor)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // The second factor is looked at only when the first is valid, so a call with two bad factors
    // logs one error.
    if (!validateBlendFactor("blendFunc", sfactor) || !validateBlendFactor("blendFunc", dfactor))
        return;
    GLStateCache::blendFunc(sfactor, dfactor);
}

void WebGLRenderingContext::blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // All four factors are checked before the call, so that one bad factor leaves the blend state
    // as it was.
    for (GLenum factor : { srcRGB, dstRGB, srcAlpha, dstAlpha }) {
        if (!validateBlendFactor("blendFuncSeparate", factor))
            return;
    }
    GLStateCache::blendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
}

void WebGLRenderingContext::clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLStateCache::clearColor(red, green, blue, alpha);
}

void WebGLRenderingContext::clearDepth(GLfloat depth)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glClearDepthf(depth);
    // glClearDepthf is issued past the state cache, so this member is the context's own record of
    // the value. clearStencil and depthMask keep theirs in the same way.
    m_clearDepth = depth;
}

void WebGLRenderingContext::clearStencil(GLint stencil)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glClearStencil(stencil);
    m_clearStencil = stencil;
}

void WebGLRenderingContext::colorMask(bool red, bool green, bool blue, bool alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLStateCache::colorMask(red, green, blue, alpha);
}

void WebGLRenderingContext::cullFace(GLenum mode)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!validateFace("cullFace", mode))
        return;
    GLStateCache::cullFace(mode);
}

void WebGLRenderingContext::depthFunc(GLenum func)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glDepthFunc(func);
}

void WebGLRenderingContext::depthMask(bool flag)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glDepthMask(flag);
    m_depthWriteMask = flag;
}

void WebGLRenderingContext::depthRange(GLfloat zNear, GLfloat zFar)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glDepthRangef(zNear, zFar);
}

void WebGLRenderingContext::enable(GLenum cap)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLStateCache::enable(cap);
}

void WebGLRenderingContext::disable(GLenum cap)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLStateCache::disable(cap);
}

void WebGLRenderingContext::enableVertexAttribArray(GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLStateCache::enableVertexAttribArray(index);
}

void WebGLRenderingContext::disableVertexAttribArray(GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLStateCache::disableVertexAttribArray(index);
}

void WebGLRenderingContext::frontFace(GLenum mode)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (mode != GL_CW && mode != GL_CCW) {
        validationError("frontFace", GL_INVALID_ENUM, "invalid mode");
        return;
    }
    GLStateCache::frontFace(mode);
}

void WebGLRenderingContext::hint(GLenum, GLenum)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
}

void WebGLRenderingContext::lineWidth(GLfloat width)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glLineWidth(width);
}

void WebGLRenderingContext::polygonOffset(GLfloat factor, GLfloat units)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glPolygonOffset(factor, units);
}

void WebGLRenderingContext::sampleCoverage(GLfloat value, bool invert)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glSampleCoverage(value, invert);
}

// Keeps the box as the script gave it and sends GL the mapped one. m_scissor has to stay in canvas
// pixels, because the mapping to the screen changes with the canvas's size and with the
// framebuffer bound, and a box already mapped could not be mapped afresh.
void WebGLRenderingContext::scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!validateSize("scissor", width, height))
        return;
    m_scissor = { x, y, width, height };
    const GLBox box = toTarget(m_scissor);
    GLStateCache::scissor(box.x, box.y, box.width, box.height);
    // Notes whether the box GL now holds was mapped to the screen, which the numbers alone do not
    // tell.
    m_glContext->setScissorOnScreen(isOnScreen());
}

// Works as scissor does, with a record and an on-screen flag of its own: the two boxes are set by
// separate calls, so one can be mapped for the screen while the other is not.
void WebGLRenderingContext::viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!validateSize("viewport", width, height))
        return;
    m_viewport = { x, y, width, height };
    const GLBox box = toTarget(m_viewport);
    GLStateCache::viewport(box.x, box.y, box.width, box.height);
    m_glContext->setViewportOnScreen(isOnScreen());
}

void WebGLRenderingContext::stencilFunc(GLenum func, GLint ref, GLuint mask)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!validateStencilFunc("stencilFunc", func))
        return;
    GLStateCache::stencilFunc(func, ref, mask);
}

void WebGLRenderingContext::stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!validateFace("stencilFuncSeparate", face) || !validateStencilFunc("stencilFuncSeparate", func))
        return;
    glStencilFuncSeparate(face, func, ref, mask);
    // The call above went to GL directly, so the state cache is told of it here. Without this its
    // record would still describe the older settings, and later calls that compare with it would
    // go wrong.
    GLStateCache::recordStencilFuncSeparate(face, func, ref, mask);
}

void WebGLRenderingContext::stencilMask(GLuint mask)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLStateCache::stencilMask(mask);
}

void WebGLRenderingContext::stencilMaskSeparate(GLenum face, GLuint mask)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!validateFace("stencilMaskSeparate", face))
        return;
    GLStateCache::stencilMaskSeparate(face, mask);
}

void WebGLRenderingContext::stencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // The three operations are checked before any is set, as GL takes them in one call and a
    // refused call must leave all of them alone.
    for (GLenum op : { fail, zfail, zpass }) {
        if (!validateStencilOp("stencilOp", op))
            return;
    }
    GLStateCache::stencilOp(fail, zfail, zpass);
}

void WebGLRenderingContext::stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!validateFace("stencilOpSeparate", face))
        return;
    for (GLenum op : { fail, zfail, zpass }) {
        if (!validateStencilOp("stencilOpSeparate", op))
            return;
    }
    glStencilOpSeparate(face, fail, zfail, zpass);
    // Enters the direct call above in the state cache, for the same reason as in
    // stencilFuncSeparate.
    GLStateCache::recordStencilOpSeparate(face, fail, zfail, zpass);
}

void WebGLRenderingContext::finish()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glFlush();
}

void WebGLRenderingContext::flush()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glFlush();
}

bool WebGLRenderingContext::isEnabled(GLenum cap)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // Asks GL and not the state cache, so the answer holds for capabilities whatever path changed
    // them.
    return glIsEnabled(cap);
}

// Objects ----------------------------------------------------------------

ObjectRef<WebGLBuffer> WebGLRenderingContext::createBuffer()
{
    VOREL_ASSERT_MAIN_THREAD();
    // This must come before m_objectHome is read: on a context not yet attached, it is the attach
    // that creates the home. The other create methods depend on the same order.
    makeCurrent();
    return WebGLBuffer::create(m_objectHome);
}

ObjectRef<WebGLFramebuffer> WebGLRenderingContext::createFramebuffer()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return WebGLFramebuffer::create(m_objectHome);
}

ObjectRef<WebGLRenderbuffer> WebGLRenderingContext::createRenderbuffer()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return WebGLRenderbuffer::create(m_objectHome);
}

ObjectRef<WebGLProgram> WebGLRenderingContext::createProgram()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return WebGLProgram::create(m_objectHome);
}

ObjectRef<WebGLShader> WebGLRenderingContext::createShader(GLenum type)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return WebGLShader::create(m_objectHome, type);
}

// Besides making the texture, this registers it with the image cache manager, when there is one,
// and deleteTexture takes it out again. The backing texture is made without this method for that
// reason.
ObjectRef<WebGLTexture> WebGLRenderingContext::createTexture()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    ObjectRef<WebGLTexture> texture = WebGLTexture::create(m_objectHome);
    if (ImageCacheManager* cache = ImageCacheManager::current())
        cache->addTexture(texture.get());
    return texture;
}

void WebGLRenderingContext::bindBuffer(GLenum target, WebGLBuffer* buffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!buffer)
        return;
    // Any other target is left for GL to judge, and the context records nothing of it.
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER) {
        glBindBuffer(target, buffer->name());
        return;
    }
    // Browsers' rule, which keeps index validation sound: an element array
    // keeps a copy of its indices, which a buffer bound as vertex data lacks.
    if (!buffer->bindTo(target)) {
        validationError("bindBuffer", GL_INVALID_OPERATION, "buffer already bound to another target");
        return;
    }
    (target == GL_ARRAY_BUFFER ? m_boundArrayBuffer : m_boundElementArrayBuffer) = ObjectRef<WebGLBuffer>(buffer);
    // Bound after bindTo has agreed, so the context's record and GL change together or not at all.
    GLStateCache::bindBuffer(target, buffer->name());
}

// Null stands for the drawing buffer, which is m_defaultFramebuffer and need not be GL's name 0. A
// target other than GL_FRAMEBUFFER is ignored without a log entry.
void WebGLRenderingContext::bindFramebuffer(GLenum target, WebGLFramebuffer* framebuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (target != GL_FRAMEBUFFER)
        return;
    // A framebuffer name has a meaning only on the GL context that made it. Name 3 of another
    // context could be a different framebuffer here, or none.
    if (framebuffer && framebuffer->name() && framebuffer->homeContext() != m_glContext) {
        validationError("bindFramebuffer", GL_INVALID_OPERATION, "framebuffer of another context");
        return;
    }
    m_boundFramebuffer = ObjectRef<WebGLFramebuffer>(framebuffer);
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, framebuffer ? framebuffer->name() : m_defaultFramebuffer);
    // The bind may have changed the answer of isOnScreen, and with it whether the viewport and
    // scissor box are to be mapped. It comes after the bind, when the record names the new
    // framebuffer.
    m_glContext->setScreenViewport(false);
}

void WebGLRenderingContext::bindRenderbuffer(GLenum target, WebGLRenderbuffer* renderbuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (target != GL_RENDERBUFFER)
        return;
    m_boundRenderbuffer = ObjectRef<WebGLRenderbuffer>(renderbuffer);
    GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer ? renderbuffer->name() : 0);
}

// The state cache keeps two things for each unit, the texture object and the GL name, and both are
// set here. If only one were, allocateBackingTexture would put back a pair that does not belong
// together.
void WebGLRenderingContext::bindTexture(GLenum target, WebGLTexture* texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (texture && texture->name() >= 0x80000000u) {
        validationError("bindTexture", GL_INVALID_VALUE, "texture id inValid");
        return;
    }
    GLStateCache::bindTextureObject(target, texture);
    GLStateCache::bindTexture(target, texture ? texture->name() : 0);
    if (ImageCacheManager* cache = ImageCacheManager::current())
        cache->setBoundTexture(texture);
}

// The reference keeps the program object alive while it is in use, even if the script drops it.
// Whether it is linked is not asked here; validateProgram does that at the draw.
void WebGLRenderingContext::useProgram(WebGLProgram* program)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    m_boundProgram = ObjectRef<WebGLProgram>(program);
    GLStateCache::useProgram(program ? program->name() : 0);
}

// Clears the context's binding along with the GL name. Vertex attributes that were set up with the
// buffer keep their reference to it; validateVertexAttribs refuses a draw while such an attribute
// is enabled and its buffer has the name 0.
void WebGLRenderingContext::deleteBuffer(WebGLBuffer* buffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!buffer)
        return;
    buffer->deleteObject();
    // bindTo holds a buffer to one target, so it can be in one of the two bindings at most and the
    // else loses nothing.
    if (m_boundArrayBuffer.get() == buffer)
        m_boundArrayBuffer.reset();
    else if (m_boundElementArrayBuffer.get() == buffer)
        m_boundElementArrayBuffer.reset();
}

void WebGLRenderingContext::deleteFramebuffer(WebGLFramebuffer* framebuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!framebuffer)
        return;
    framebuffer->deleteObject();
    // GL falls back to name 0 when the bound framebuffer is deleted, and offscreen that is not the
    // drawing buffer. Binding null puts m_defaultFramebuffer there and brings the boxes up to date
    // as well.
    if (m_boundFramebuffer.get() == framebuffer)
        bindFramebuffer(GL_FRAMEBUFFER, nullptr);
}

void WebGLRenderingContext::deleteProgram(WebGLProgram* program)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!program)
        return;
    program->deleteObject();
    // From here on validateProgram finds no program and refuses draws until useProgram is called
    // again.
    if (m_boundProgram.get() == program)
        m_boundProgram.reset();
}

void WebGLRenderingContext::deleteRenderbuffer(WebGLRenderbuffer* renderbuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!renderbuffer)
        return;
    renderbuffer->deleteObject();
    if (m_boundRenderbuffer.get() == renderbuffer)
        m_boundRenderbuffer.reset();
}

void WebGLRenderingContext::deleteShader(WebGLShader* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (shader)
        shader->deleteObject();
}

void WebGLRenderingContext::deleteTexture(WebGLTexture* texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!texture)
        return;
    texture->deleteObject();
    // Units may still hold the deleted object. They are cleared in the state cache, so that a
    // later save and restore of a unit does not bring it back.
    GLStateCache::unbindTextureObject(texture);
    if (ImageCacheManager* cache = ImageCacheManager::current())
        cache->removeTexture(texture);
}

// A deleted object has the name 0, for which GL answers false. GL also answers false for a
// generated name that was never bound, so a buffer fresh from createBuffer is not one yet.
// Textures, framebuffers and renderbuffers behave alike, while a program or shader exists from its
// creation.
bool WebGLRenderingContext::isBuffer(WebGLBuffer* buffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return buffer && glIsBuffer(buffer->name());
}

bool WebGLRenderingContext::isFramebuffer(WebGLFramebuffer* framebuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return framebuffer && glIsFramebuffer(framebuffer->name());
}

bool WebGLRenderingContext::isProgram(WebGLProgram* program)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return program && glIsProgram(program->name());
}

bool WebGLRenderingContext::isRenderbuffer(WebGLRenderbuffer* renderbuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return renderbuffer && glIsRenderbuffer(renderbuffer->name());
}

bool WebGLRenderingContext::isShader(WebGLShader* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return shader && glIsShader(shader->name());
}

bool WebGLRenderingContext::isTexture(WebGLTexture* texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return texture && glIsTexture(texture->name());
}

void WebGLRenderingContext::framebufferRenderbuffer(
    GLenum target, GLenum attachment, GLenum renderbuffertarget, WebGLRenderbuffer* renderbuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (renderbuffer)
        attachRenderbufferToBoundFramebuffer(target, attachment, renderbuffertarget, renderbuffer->name());
}

// Takes a GL name and not an object. The renderbuffer target given is not used, as GL_RENDERBUFFER
// is the one value GL ES 2 accepts there.
void WebGLRenderingContext::attachRenderbufferToBoundFramebuffer(
    GLenum target, GLenum attachment, GLenum, GLuint renderbuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // With name 0 bound there is no framebuffer object to attach to and GL would raise an error,
    // so the call ends here. framebufferTexture2D makes the same test.
    if (!m_glContext->stateCache().record().framebuffer)
        return;
    glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, renderbuffer);
}

void WebGLRenderingContext::framebufferTexture2D(
    GLenum target, GLenum attachment, GLenum textarget, WebGLTexture* texture, GLint level)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!m_glContext->stateCache().record().framebuffer || !texture || !texture->name())
        return;
    glFramebufferTexture2D(target, attachment, textarget, texture->name(), level);
}

// Lets through the listed formats and translates one: GL_DEPTH_STENCIL_OES names no storage size,
// so it becomes GL_DEPTH24_STENCIL8_OES where the GL context has packed depth and stencil, and
// falls through to the error where it has not.
void WebGLRenderingContext::renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (target != GL_RENDERBUFFER)
        return;
    switch (internalformat) {
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT24_OES:
    case GL_RGB565:
    case GL_STENCIL_INDEX8:
        break;
    case GL_DEPTH_STENCIL_OES:
        if (m_glContext->hasPackedDepthStencil()) {
            internalformat = GL_DEPTH24_STENCIL8_OES;
            break;
        }
        [[fallthrough]];
    default:
        validationError("renderbufferStorage", GL_INVALID_ENUM, "invalid internalformat");
        return;
    }
    glRenderbufferStorage(target, internalformat, width, height);
}

GLenum WebGLRenderingContext::checkFramebufferStatus(GLenum target)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return glCheckFramebufferStatus(target);
}

GLint WebGLRenderingContext::getRenderbufferParameter(GLenum target, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // Stays -1 for a parameter that is not listed, and also when GL refuses the query, since GL
    // then writes nothing.
    GLint value = -1;
    switch (pname) {
    case GL_RENDERBUFFER_WIDTH:
    case GL_RENDERBUFFER_HEIGHT:
    case GL_RENDERBUFFER_INTERNAL_FORMAT:
    case GL_RENDERBUFFER_RED_SIZE:
    case GL_RENDERBUFFER_GREEN_SIZE:
    case GL_RENDERBUFFER_BLUE_SIZE:
    case GL_RENDERBUFFER_ALPHA_SIZE:
    case GL_RENDERBUFFER_DEPTH_SIZE:
    case GL_RENDERBUFFER_STENCIL_SIZE:
        glGetRenderbufferParameteriv(target, pname, &value);
        break;
    default:
        break;
    }
    return value;
}

GLint WebGLRenderingContext::getBufferParameter(GLenum target, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLint value = 0;
    glGetBufferParameteriv(target, pname, &value);
    return value;
}

// Shaders and programs ----------------------------------------------------

void WebGLRenderingContext::shaderSource(WebGLShader* shader, std::string_view source)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!shader)
        return;
    // Every source used to go to GL as given, and one nested deep enough ended
    // the process in the driver. Now a source ShaderSourceGuard refuses never
    // reaches GL: GL gets one that fails to compile with the reason in its
    // info log, so that every query, direct or batched, sees a failed compile
    // and a failed link. Pinned by
    // WebGLShaderGuardTest.ARefusedShaderFailsLikeABrokenOneAndTheContextGoesOn.
    const std::string_view text = source.substr(0, source.find('\0'));
    const ShaderSourceVerdict verdict = ShaderSourceGuard::check(text);
    // Declared outside the branch because `given` may point into it until glShaderSource has
    // copied the text.
    std::string failing;
    if (!verdict.accepted()) {
        validationError("shaderSource", GL_INVALID_VALUE, verdict.refusal.c_str());
        failing = ShaderSourceGuard::failingSource(verdict.refusal);
    }
    const std::string_view given = verdict.accepted() ? text : std::string_view(failing);
    const GLchar* data = given.data();
    // The length is passed along because a string_view need not end in a NUL.
    const auto length = GLint(given.size());
    glShaderSource(shader->name(), 1, &data, &length);
}

void WebGLRenderingContext::compileShader(WebGLShader* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // The driver recurses as deep as the source nests (and compiles here or,
    // with its shader cache, only in linkProgram): both run on a stack sized
    // for what ShaderSourceGuard lets through.
    if (shader) {
        const GLuint name = shader->name();
        ShaderCompileStack::run([name] { glCompileShader(name); });
    }
}

void WebGLRenderingContext::linkProgram(WebGLProgram* program)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!program)
        return;
    const GLuint name = program->name();
    ShaderCompileStack::run([name] { glLinkProgram(name); });
    // Must follow each link: it refreshes the link flag that validateProgram reads and the
    // attribute locations that vertexLimit goes through. Without it a draw would be checked
    // against the link before.
    program->didLink();
}

void WebGLRenderingContext::validateProgram(WebGLProgram* program)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (program)
        glValidateProgram(program->name());
}

void WebGLRenderingContext::attachShader(WebGLProgram* program, WebGLShader* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!program)
        return;
    if (!program->attachShader(shader))
        log(LogLevel::Error, "%s attachShader error", "attachShader");
    if (shader)
        glAttachShader(program->name(), shader->name());
}

void WebGLRenderingContext::detachShader(WebGLProgram* program, WebGLShader* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!program)
        return;
    if (!program->detachShader(shader))
        log(LogLevel::Error, "%s detachShader error", "detachShader");
    if (shader)
        glDetachShader(program->name(), shader->name());
}

GLint WebGLRenderingContext::getProgramParameter(WebGLProgram* program, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // What a null program gives, so -1 can be told from GL_FALSE, which is 0. getShaderParameter
    // does the same.
    GLint value = -1;
    if (program)
        glGetProgramiv(program->name(), pname, &value);
    return value;
}

GLint WebGLRenderingContext::getShaderParameter(WebGLShader* shader, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLint value = -1;
    if (shader)
        glGetShaderiv(shader->name(), pname, &value);
    return value;
}

std::string WebGLRenderingContext::getProgramInfoLog(WebGLProgram* program)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return program ? GLStateCache::getProgramInfoLog(program->name()) : std::string();
}

std::string WebGLRenderingContext::getShaderInfoLog(WebGLShader* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return shader ? GLStateCache::getShaderInfoLog(shader->name()) : std::string();
}

std::string WebGLRenderingContext::getShaderSource(WebGLShader*)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return {};
}

void WebGLRenderingContext::bindAttribLocation(WebGLProgram* program, GLuint index, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (program)
        glBindAttribLocation(program->name(), index, name.c_str());
}

GLint WebGLRenderingContext::getAttribLocation(WebGLProgram* program, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return program ? glGetAttribLocation(program->name(), name.c_str()) : -1;
}

// Gives the script the location plus one, and null for a name that is not found. Location 0
// becomes 1, so a found uniform is never 0, which a script's truth test would take for missing.
// The uniform calls pass their location to GL unchanged, so the one has to be taken off before
// they are called.
ScriptValue WebGLRenderingContext::getUniformLocation(WebGLProgram* program, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLint location = uniformLocationOf(program, name);
    ScriptValue value;
    if (location < 0)
        value.setObject(nullptr, false);
    else
        value.setNumber(double(location) + 1);
    return value;
}

// The location as GL numbers it, without the added one; -1 for a null program or an unknown name.
GLint WebGLRenderingContext::uniformLocationOf(WebGLProgram* program, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return program ? glGetUniformLocation(program->name(), name.c_str()) : -1;
}

GLActiveInfo WebGLRenderingContext::getActiveAttrib(WebGLProgram* program, GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLActiveInfo info;
    if (program && !GLStateCache::getActiveAttrib(program->name(), index, info))
        info = {};
    return info;
}

GLActiveInfo WebGLRenderingContext::getActiveUniform(WebGLProgram* program, GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLActiveInfo info;
    if (program && !GLStateCache::getActiveUniform(program->name(), index, info))
        info = {};
    return info;
}

WebGLShaderPrecisionFormat WebGLRenderingContext::getShaderPrecisionFormat(GLenum shadertype, GLenum precisiontype)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // GL writes the base-two logarithms of the smallest and largest magnitude here. The zeros
    // remain when it refuses one of the two enums.
    GLint range[2] = { 0, 0 };
    GLint precision = 0;
    glGetShaderPrecisionFormat(shadertype, precisiontype, range, &precision);
    return { range[0], range[1], precision };
}

// Uniforms and vertex attributes -------------------------------------------

void WebGLRenderingContext::prepareUniform()
{
    // Every uniform call comes through here. It needs the right GL context first, since the record
    // compared below is that context's. With no program in use, GL's current one is left as it is.
    makeCurrent();
    // Uniforms go to GL's current program, which must be this context's.
    if (m_boundProgram && m_glContext->stateCache().record().program != m_boundProgram->name())
        GLStateCache::useProgram(m_boundProgram->name());
}

// `location` is GL's own number. GL ignores -1 without an error, so a uniform that the linker
// removed can still be set. The other uniform calls follow the same pattern.
void WebGLRenderingContext::uniform1f(GLint location, GLfloat x)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform1f(location, x);
}
void WebGLRenderingContext::uniform2f(GLint location, GLfloat x, GLfloat y)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform2f(location, x, y);
}
void WebGLRenderingContext::uniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform3f(location, x, y, z);
}
void WebGLRenderingContext::uniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform4f(location, x, y, z, w);
}
void WebGLRenderingContext::uniform1i(GLint location, GLint x)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform1i(location, x);
}
void WebGLRenderingContext::uniform2i(GLint location, GLint x, GLint y)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform2i(location, x, y);
}
void WebGLRenderingContext::uniform3i(GLint location, GLint x, GLint y, GLint z)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform3i(location, x, y, z);
}
void WebGLRenderingContext::uniform4i(GLint location, GLint x, GLint y, GLint z, GLint w)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform4i(location, x, y, z, w);
}
// `count` in the array forms is the number of values, not of vectors or matrices; elementCount
// turns it into what GL expects.
void WebGLRenderingContext::uniform1fv(GLint location, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform1fv(location, elementCount(count, 1), values);
}
// A pair for each vec2: 5 floats set 2 vectors and the fifth is left out.
void WebGLRenderingContext::uniform2fv(GLint location, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform2fv(location, elementCount(count, 2), values);
}
void WebGLRenderingContext::uniform3fv(GLint location, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform3fv(location, elementCount(count, 3), values);
}
void WebGLRenderingContext::uniform4fv(GLint location, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform4fv(location, elementCount(count, 4), values);
}
void WebGLRenderingContext::uniform1iv(GLint location, const GLint* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform1iv(location, elementCount(count, 1), values);
}
void WebGLRenderingContext::uniform2iv(GLint location, const GLint* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform2iv(location, elementCount(count, 2), values);
}
void WebGLRenderingContext::uniform3iv(GLint location, const GLint* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform3iv(location, elementCount(count, 3), values);
}
void WebGLRenderingContext::uniform4iv(GLint location, const GLint* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniform4iv(location, elementCount(count, 4), values);
}
// Four floats make one mat2, so 8 values set two matrices. `transpose` is left for GL to judge; GL
// ES 2 accepts only false.
void WebGLRenderingContext::uniformMatrix2fv(GLint location, bool transpose, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniformMatrix2fv(location, elementCount(count, 4), transpose, values);
}
void WebGLRenderingContext::uniformMatrix3fv(GLint location, bool transpose, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniformMatrix3fv(location, elementCount(count, 9), transpose, values);
}
// Sixteen floats a matrix: 20 values set one mat4, and fewer than 16 give a count of 0, with which
// GL sets nothing.
void WebGLRenderingContext::uniformMatrix4fv(GLint location, bool transpose, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    prepareUniform();
    glUniformMatrix4fv(location, elementCount(count, 16), transpose, values);
}

void WebGLRenderingContext::vertexAttrib1f(GLuint index, GLfloat x)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glVertexAttrib1f(index, x);
}

void WebGLRenderingContext::vertexAttrib2f(GLuint index, GLfloat x, GLfloat y)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glVertexAttrib2f(index, x, y);
}

void WebGLRenderingContext::vertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glVertexAttrib3f(index, x, y, z);
}

void WebGLRenderingContext::vertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glVertexAttrib4f(index, x, y, z, w);
}

// GL reads a fixed number of floats through the pointer and knows no length, so an array that is
// too short is skipped here. The longer forms each ask for as many values as they read.
void WebGLRenderingContext::vertexAttrib1fv(GLuint index, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (count >= 1)
        glVertexAttrib1fv(index, values);
}

void WebGLRenderingContext::vertexAttrib2fv(GLuint index, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (count >= 2)
        glVertexAttrib2fv(index, values);
}

void WebGLRenderingContext::vertexAttrib3fv(GLuint index, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (count >= 3)
        glVertexAttrib3fv(index, values);
}

void WebGLRenderingContext::vertexAttrib4fv(GLuint index, const GLfloat* values, size_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (count >= 4)
        glVertexAttrib4fv(index, values);
}

// Checks and records where an attribute reads from. The order matters: the type comes first
// because its size is the divisor of the alignment check, and the buffer comes last because
// validateBufferTarget may bind it again. The record and GL change only when everything has
// passed.
void WebGLRenderingContext::vertexAttribPointer(
    GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, int64_t offset)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "vertexAttribPointer";
    makeCurrent();
    const uint32_t typeSize = vertexTypeSize(type);
    if (!typeSize) {
        validationError(operation, GL_INVALID_ENUM, "invalid type");
        return;
    }
    if (index >= m_vertexAttribs.size()) {
        validationError(operation, GL_INVALID_VALUE, "index out of range");
        return;
    }
    if (size < 1 || size > 4 || stride < 0 || stride > 255 || offset < 0) {
        validationError(operation, GL_INVALID_VALUE, "bad size, stride or offset");
        return;
    }
    // With GL_FLOAT, of 4 bytes, a stride of 10 is refused, as 10 % 4 is 2. Both casts are sound
    // because negative values were refused above.
    if (uint64_t(offset) % typeSize || uint32_t(stride) % typeSize) {
        validationError(operation, GL_INVALID_OPERATION, "offset or stride not a multiple of the type size");
        return;
    }
    // Before: GL took the offset as a client-memory pointer when no buffer was
    // bound. Now the pointer is refused, so GL only ever reads buffers.
    // Pinned by WebGLValidationTest.InvalidCallsAreLoggedAndSkipped.
    WebGLBuffer* buffer = validateBufferTarget(operation, GL_ARRAY_BUFFER);
    if (!buffer)
        return;
    // The reference keeps the buffer object alive for as long as the attribute names it. Replacing
    // the whole record also puts `served` and `servedBytes` back to their defaults, so a limit
    // worked out for the old setup is not carried over.
    m_vertexAttribs[index] = { ObjectRef<WebGLBuffer>(buffer), size, type, stride, uint64_t(offset) };
    GLStateCache::vertexAttribPointer(
        index, size, type, normalized, stride, reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
}

// GL hands the offset back as a pointer, the form in which vertexAttribPointer gave it, so an
// offset of 24 comes back as 24. It stays 0 when GL refuses the query.
int64_t WebGLRenderingContext::getVertexAttribOffset(GLuint index, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    void* pointer = nullptr;
    glGetVertexAttribPointerv(index, pname, &pointer);
    return int64_t(reinterpret_cast<uintptr_t>(pointer));
}

// Buffers and drawing ------------------------------------------------------

WebGLBuffer* WebGLRenderingContext::validateBufferTarget(const char* operation, GLenum target)
{
    WebGLBuffer* buffer = nullptr;
    if (target == GL_ARRAY_BUFFER)
        buffer = m_boundArrayBuffer.get();
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        buffer = m_boundElementArrayBuffer.get();
    else {
        validationError(operation, GL_INVALID_ENUM, "invalid target");
        return nullptr;
    }
    if (!buffer || !buffer->name()) {
        validationError(operation, GL_INVALID_OPERATION, "no buffer bound");
        return nullptr;
    }
    // Another user of the GL context may have moved the binding. The data or the draw would then
    // reach a buffer other than the one whose size is checked.
    const GLStateRecord& record = m_glContext->stateCache().record();
    const GLuint boundInGL = target == GL_ARRAY_BUFFER ? record.arrayBuffer : record.elementArrayBuffer;
    if (boundInGL != buffer->name())
        GLStateCache::bindBuffer(target, buffer->name());
    return buffer;
}

// Takes a size, which allocates storage without contents, or typed data, which is copied. A value
// of another type is ignored without an error. The usage and size are checked before the buffer is
// looked up, and the buffer's own record is updated after the GL call, for the later range checks.
void WebGLRenderingContext::bufferData(GLenum target, const ScriptValue& sizeOrData, GLenum usage)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "bufferData";
    makeCurrent();
    uint64_t size = 0;
    const void* data = nullptr;
    if (sizeOrData.type() == ScriptValueType::Number) {
        const double requested = sizeOrData.numberValue();
        // Written with a negation so that NaN is refused too; `requested < 0` would be false for
        // it.
        if (!(requested >= 0)) {
            validationError(operation, GL_INVALID_VALUE, "size < 0");
            return;
        }
        // Casting a double too large for uint64_t is undefined, so the comparison is made on the
        // double. A request that reaches the maximum becomes maxBufferSize + 1, which the size
        // check below refuses.
        size = requested >= double(maxBufferSize) ? maxBufferSize + 1 : uint64_t(requested);
    } else if (isTypedScriptValueType(sizeOrData.type())) {
        size = sizeOrData.byteLength();
        data = sizeOrData.dataValue();
    } else
        return;
    if (!isBufferUsage(usage)) {
        validationError(operation, GL_INVALID_ENUM, "invalid usage");
        return;
    }
    if (size > maxBufferSize) {
        validationError(operation, GL_INVALID_VALUE, "size too large");
        return;
    }
    WebGLBuffer* buffer = validateBufferTarget(operation, target);
    if (!buffer)
        return;
    glBufferData(target, GLsizeiptr(size), data, usage);
    buffer->setData(data, size);
}

void WebGLRenderingContext::bufferDataUnchecked(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    WebGLBuffer* buffer = target == GL_ARRAY_BUFFER ? m_boundArrayBuffer.get()
        : target == GL_ELEMENT_ARRAY_BUFFER         ? m_boundElementArrayBuffer.get()
                                                    : nullptr;
    // Bound again so that the data goes to the buffer whose record is updated below, even if
    // another user of the GL context has moved the binding.
    if (buffer && buffer->name())
        GLStateCache::bindBuffer(target, buffer->name());
    glBufferData(target, size, data, usage);
    // The recorded size only ever understates what GL holds, so draws stay checked.
    if (buffer && size >= 0 && uint64_t(size) <= maxBufferSize)
        buffer->setData(data, uint64_t(size));
}

void WebGLRenderingContext::bufferSubData(GLenum target, int64_t offset, const void* data, size_t length)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "bufferSubData";
    makeCurrent();
    if (offset < 0) {
        validationError(operation, GL_INVALID_VALUE, "offset < 0");
        return;
    }
    WebGLBuffer* buffer = validateBufferTarget(operation, target);
    if (!buffer)
        return;
    // The offset is tested first, so the subtraction cannot go below zero; adding offset and
    // length could wrap. In a buffer of 10 bytes an offset of 8 leaves 2, so a length of 3 is
    // refused and a length of 2 passes.
    if (uint64_t(offset) > buffer->byteLength() || length > buffer->byteLength() - uint64_t(offset)) {
        validationError(operation, GL_INVALID_VALUE, "buffer overflow");
        return;
    }
    glBufferSubData(target, GLintptr(offset), GLsizeiptr(length), data);
    buffer->setSubData(uint64_t(offset), data, length);
}

// Makes sure a draw has a linked program of this context and that GL uses it. It runs before
// vertexLimit, which reads m_boundProgram without a test of its own.
bool WebGLRenderingContext::validateProgram(const char* operation)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLProgram* program = m_boundProgram.get();
    if (!program || !program->name()) {
        validationError(operation, GL_INVALID_OPERATION, "no valid shader program in use");
        return false;
    }
    if (!program->isLinked()) {
        validationError(operation, GL_INVALID_OPERATION, "program not linked");
        return false;
    }
    if (m_glContext->stateCache().record().program != program->name())
        GLStateCache::useProgram(program->name());
    return true;
}

// Every enabled array must have a live buffer, whether or not the program reads it, since this
// does not look at the active attributes. vertexLimit depends on it: it uses the buffer of each
// enabled attribute without a null test.
bool WebGLRenderingContext::validateVertexAttribs(const char* operation)
{
    const std::vector<GLVertexAttribState>& states = m_glContext->stateCache().record().vertexAttribs;
    for (size_t index = 0; index < m_vertexAttribs.size() && index < states.size(); ++index) {
        const VertexAttrib& attrib = m_vertexAttribs[index];
        if (states[index].enabled && (!attrib.buffer || !attrib.buffer->name())) {
            validationError(operation, GL_INVALID_OPERATION, "attribs not setup correctly");
            return false;
        }
    }
    return true;
}

// The number of vertices that every enabled array the program reads can supply; valid vertex
// numbers are those below it. With no such array there is no limit and the largest uint64_t comes
// back. Call it after validateProgram and validateVertexAttribs.
uint64_t WebGLRenderingContext::vertexLimit() const
{
    uint64_t limit = std::numeric_limits<uint64_t>::max();
    const std::vector<GLVertexAttribState>& states = m_glContext->stateCache().record().vertexAttribs;
    for (GLuint location : m_boundProgram->activeAttribLocations()) {
        // A disabled array takes the constant value set by vertexAttrib and reads no buffer, so it
        // sets no limit.
        if (location >= m_vertexAttribs.size() || location >= states.size() || !states[location].enabled)
            continue;
        const VertexAttrib& attrib = m_vertexAttribs[location];
        const uint64_t bufferBytes = attrib.buffer->byteLength();
        // The result is kept in the attribute and worked out again only when the buffer's size
        // changes, because draws ask for it each time. New contents of the same size do not alter
        // it.
        if (bufferBytes != attrib.servedBytes) {
            const uint64_t elementBytes = uint64_t(attrib.size) * vertexTypeSize(attrib.type);
            // A stride of 0 means tightly packed, so the step is the element itself: 3 floats give
            // 12 bytes.
            const uint64_t stride = attrib.stride ? uint64_t(attrib.stride) : elementBytes;
            // Vertex n reads [offset + n * stride, + elementBytes): compared by
            // subtraction, so nothing wraps.
            attrib.served = 0;
            // The last vertex needs only its element, not a whole stride. With 100 bytes, offset
            // 8, stride 20 and 12-byte elements this gives (100 - 8 - 12) / 20 + 1 = 5: vertex 4
            // reads bytes 88 to 99. If not even one element fits, the count stays 0.
            if (attrib.offset <= bufferBytes && elementBytes <= bufferBytes - attrib.offset)
                attrib.served = (bufferBytes - attrib.offset - elementBytes) / stride + 1;
            attrib.servedBytes = bufferBytes;
        }
        limit = std::min(limit, attrib.served);
    }
    return limit;
}

// All checks come before the draw, since GL itself need not refuse reads past a buffer's end. The
// program and attribute checks have to precede the limit, which relies on both.
void WebGLRenderingContext::drawArrays(GLenum mode, GLint first, GLsizei count)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "drawArrays";
    makeCurrent();
    if (!validateDrawMode(operation, mode))
        return;
    if (first < 0 || count < 0) {
        validationError(operation, GL_INVALID_VALUE, "first or count < 0");
        return;
    }
    if (!validateProgram(operation) || !validateVertexAttribs(operation))
        return;
    // A draw of no vertices reads nothing, so `first` may then lie anywhere. With a limit of 5,
    // first 3 and count 2 pass, while first 3 and count 3 would need vertex 5 and are refused. The
    // sum is made in 64 bits, where two GLsizei values cannot overflow.
    if (count && uint64_t(first) + uint64_t(count) > vertexLimit()) {
        validationError(operation, GL_INVALID_OPERATION, "attempt to access out of bounds arrays");
        return;
    }
    // The image cache manager, when there is one, issues the draw in place of the state cache, so
    // exactly one of the two does.
    if (ImageCacheManager* cache = ImageCacheManager::current())
        cache->drawArraysWithTexture(mode, first, count);
    else
        GLStateCache::drawArrays(mode, first, count);
    markFrame();
}

// Checks a draw in two stages: first that the index range lies inside the element array, then that
// each index in it is below vertexLimit. The first has to hold before the second, which reads that
// range.
void WebGLRenderingContext::drawElements(GLenum mode, GLsizei count, GLenum type, int64_t offset)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "drawElements";
    makeCurrent();
    if (!validateDrawMode(operation, mode))
        return;
    const uint32_t indexSize = WebGLBuffer::indexSize(type);
    // indexSize gives 0 for a type that is no index type. 32-bit indices also need the GL
    // extension that initGLState looked for.
    if (!indexSize || (type == GL_UNSIGNED_INT && !m_hasElementIndexUint)) {
        validationError(operation, GL_INVALID_ENUM, "invalid type");
        return;
    }
    if (count < 0 || offset < 0) {
        validationError(operation, GL_INVALID_VALUE, "count or offset < 0");
        return;
    }
    if (uint64_t(offset) % indexSize) {
        validationError(operation, GL_INVALID_OPERATION, "offset not a multiple of the type size");
        return;
    }
    // Before: with no element array bound GL read the indices from client
    // memory at `offset`. Now the draw needs a bound element array holding
    // every index it reads, each below what the bound arrays can serve.
    // Pinned by WebGLValidationTest.InvalidCallsAreLoggedAndSkipped.
    WebGLBuffer* indices = validateBufferTarget(operation, GL_ELEMENT_ARRAY_BUFFER);
    if (!indices)
        return;
    // Widened before the multiplication: the largest count times 4 does not fit in 32 bits. For 6
    // indices of 2 bytes it is 12, so at offset 4 the buffer must hold at least 16 bytes.
    const uint64_t indexBytes = uint64_t(count) * indexSize;
    if (uint64_t(offset) > indices->byteLength() || indexBytes > indices->byteLength() - uint64_t(offset)) {
        validationError(operation, GL_INVALID_OPERATION, "request out of bounds for current ELEMENT_ARRAY_BUFFER");
        return;
    }
    if (!validateProgram(operation) || !validateVertexAttribs(operation))
        return;
    if (!indices->indicesBelow(type, uint64_t(offset), uint64_t(count), vertexLimit())) {
        validationError(operation, GL_INVALID_OPERATION, "attempt to access out of bounds arrays");
        return;
    }
    // With an element array bound, GL takes this pointer as a byte offset into it; nothing is read
    // at that address.
    const void* indexOffset = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
    if (ImageCacheManager* cache = ImageCacheManager::current())
        cache->drawElementsWithTexture(mode, count, type, indexOffset);
    else
        GLStateCache::drawElements(mode, count, type, indexOffset);
    markFrame();
}

// Goes to GL without a program or attribute check, as a clear reads neither. It counts as drawing,
// so a page that only clears still has its frame shown.
void WebGLRenderingContext::clear(GLbitfield mask)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glClear(mask);
    markFrame();
}

// Reports what GL itself recorded. Errors found by the checks in this class are only logged, so a
// refused call leaves no trace here.
GLenum WebGLRenderingContext::getError()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    return glGetError();
}

void WebGLRenderingContext::texImage2DUnchecked(GLenum target, GLint level, GLint internalformat, GLsizei width,
    GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    // The warning does not end the call: GL gets the size all the same and raises GL_INVALID_VALUE
    // for one above its limit. The log entry gives the numbers, which the GL error does not.
    if (width > m_maxTextureSize || height > m_maxTextureSize) {
        log(LogLevel::Warning, "The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.", width,
            height, m_maxTextureSize);
    }
    glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
}

} // namespace vorel
