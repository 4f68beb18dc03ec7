// The current context is tracked per thread beside EGL's own record, so that
// currentContext() can answer with our object; every change of the current
// context goes through setCurrentContext(), which keeps the two in step.
#include "platform/eagl/EAGLContext.h"

#include "platform/eagl/ExtensionList.h"
#include "platform/eagl/GLBindingRestorer.h"
#include "platform/eagl/GLHandle.h"
#include "platform/eagl/PixelReadback.h"
#include "rt2/base/Log.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <algorithm>

namespace vorel {

namespace {

thread_local EAGLContext* t_currentContext = nullptr;
// Within EAGLContext::presentAgain(): the front frame is composited anew as it is.
thread_local bool t_presentingAgain = false;

// The renderbuffer bound to GL_RENDERBUFFER, or 0 (with a logged error) for
// another target. The platform layer asks GL: on a device the driver knows it.
GLuint boundRenderbuffer(const char* operation, GLenum target)
{
    if (target != GL_RENDERBUFFER) {
        log(LogLevel::Error, "EAGL: %s: target 0x%04x is not GL_RENDERBUFFER", operation, target);
        return 0;
    }
    GLint name = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &name);
    if (!name)
        log(LogLevel::Error, "EAGL: %s: no renderbuffer is bound", operation);
    return GLuint(name);
}

} // namespace

std::unique_ptr<EAGLContext> EAGLContext::create(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup)
{
    if (!sharegroup) {
        auto connection = EGLDisplayConnection::shared();
        if (!connection)
            return nullptr;
        sharegroup = std::make_shared<EAGLSharegroup>(std::move(connection));
    }
    EGLContext context = sharegroup->createMember();
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return std::unique_ptr<EAGLContext>(new EAGLContext(api, std::move(sharegroup), context));
}

EAGLContext::~EAGLContext()
{
    if (!m_ties.empty()) {
        // The ties' GL objects go with this context, and a frame kept on the
        // GPU for a drawable is read before its texture does.
        EAGLContext* previous = t_currentContext;
        if (setCurrentContext(this))
            untieAll();
        setCurrentContext(previous == this ? nullptr : previous);
    }
    if (t_currentContext == this)
        setCurrentContext(nullptr);
    m_sharegroup->destroyMember(m_context);
}

void EAGLContext::untieAll()
{
    for (DrawableTie& tie : m_ties)
        releaseTie(tie);
    m_ties.clear();
}

void EAGLContext::releaseTie(DrawableTie& tie)
{
    EAGLDrawable* drawable = tie.drawable.get();
    if (!drawable)
        return;
    drawable->settlePendingFrame();
    drawable->clearPresentAgain(this);
}

bool EAGLContext::presentAgain(GLuint renderbuffer)
{
    EAGLContext* previous = t_currentContext;
    if (!setCurrentContext(this))
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    const bool presented = presentFrontFrame(GL_RENDERBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(bound));
    setCurrentContext(previous);
    return presented;
}

bool EAGLContext::setCurrentContext(EAGLContext* context)
{
    if (context == t_currentContext)
        return true;
    // Releasing goes through the display of the context being released.
    const EAGLContext* onDisplayOf = context ? context : t_currentContext;
    EGLContext handle = context ? context->m_context : EGL_NO_CONTEXT;
    EGLDisplay display = onDisplayOf->m_sharegroup->connection().display();
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, handle)) {
        log(LogLevel::Error, "EGL: eglMakeCurrent failed (EGL error 0x%04x)", eglGetError());
        return false;
    }
    t_currentContext = context;
    return true;
}

EAGLContext* EAGLContext::currentContext()
{
    return t_currentContext;
}

bool EAGLContext::renderbufferStorageFromDrawable(GLenum target, EAGLDrawable* drawable)
{
    const GLuint renderbuffer = boundRenderbuffer("renderbufferStorageFromDrawable", target);
    if (!renderbuffer)
        return false;
    std::erase_if(m_ties, [&](DrawableTie& tie) {
        if (tie.renderbuffer != renderbuffer)
            return false;
        releaseTie(tie);
        return true;
    });
    if (!drawable)
        return true;
    if (!hasGLExtension("GL_OES_rgb8_rgba8")) {
        log(LogLevel::Error, "EAGL: renderbufferStorageFromDrawable: the context lacks GL_OES_rgb8_rgba8");
        return false;
    }
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maximum);
    const int width = drawable->width();
    const int height = drawable->height();
    if (width < 1 || height < 1 || width > maximum || height > maximum) {
        log(LogLevel::Error, "EAGL: drawable size %dx%d is outside 1..%d", width, height, maximum);
        return false;
    }
    DrawableTie tie;
    tie.swapped = SwappedFrameStorage::create(m_sharegroup->connection().display(), m_context, width, height);
    if (!tie.swapped) {
        while (glGetError() != GL_NO_ERROR) { } // report only what the storage call raises
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
            log(LogLevel::Error, "EAGL: drawable storage %dx%d failed (GL error 0x%04x)", width, height, error);
            return false;
        }
    }
    tie.renderbuffer = renderbuffer;
    tie.drawable = drawable->weakPtr();
    {
        GLBindingRestorer restorer;
        tie.source = GLFramebuffer::generate();
        glBindFramebuffer(GL_FRAMEBUFFER, tie.source.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    }
    m_ties.push_back(std::move(tie));
    drawable->setPresentAgain(this, [this, renderbuffer] { return presentAgain(renderbuffer); });
    return true;
}

EAGLContext::DrawableTie* EAGLContext::tieOfBound(const char* operation, GLenum target, int& width, int& height)
{
    const GLuint renderbuffer = boundRenderbuffer(operation, target);
    if (!renderbuffer)
        return nullptr;
    auto tie = std::find_if(
        m_ties.begin(), m_ties.end(), [&](const DrawableTie& entry) { return entry.renderbuffer == renderbuffer; });
    if (tie == m_ties.end()) {
        log(LogLevel::Error, "EAGL: %s: renderbuffer %u has no drawable storage", operation, renderbuffer);
        return nullptr;
    }
    if (!tie->drawable) {
        log(LogLevel::Error, "EAGL: %s: the drawable of renderbuffer %u is gone", operation, renderbuffer);
        return nullptr;
    }
    GLint storedWidth = 0;
    GLint storedHeight = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &storedWidth);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &storedHeight);
    if (storedWidth < 1 || storedHeight < 1)
        return nullptr;
    width = storedWidth;
    height = storedHeight;
    return &*tie;
}

bool EAGLContext::presentRenderbuffer(GLenum target)
{
    int width = 0;
    int height = 0;
    DrawableTie* tie = tieOfBound("presentRenderbuffer", target, width, height);
    return tie && present(*tie, width, height, nullptr);
}

bool EAGLContext::presentFrontFrame(GLenum target)
{
    int width = 0;
    int height = 0;
    DrawableTie* tie = tieOfBound("presentFrontFrame", target, width, height);
    if (!tie)
        return false;
    t_presentingAgain = true;
    const bool presented = present(*tie, width, height, nullptr);
    t_presentingAgain = false;
    return presented;
}

bool EAGLContext::presentTexture(GLenum target, ShownTexture& shown)
{
    int width = 0;
    int height = 0;
    DrawableTie* tie = tieOfBound("presentTexture", target, width, height);
    // Composing and showing a frame whose rows run the other way needs a blit.
    if (!tie || !shown.texture || !canBlitFramebuffer())
        return false;
    return present(*tie, width, height, &shown);
}

bool EAGLContext::present(DrawableTie& tie, int width, int height, ShownTexture* shown)
{
    if (EGLSurface surface = tie.drawable.get()->windowSurface(m_sharegroup->connection().display());
        surface != EGL_NO_SURFACE && canBlitFramebuffer()) {
        makeFrontFrame(tie, width, height, shown);
        return presentOnWindowSurface(tie, surface, width, height);
    }
    if (tie.drawable.get()->presentsOnDemand()) {
        if (tie.drawable.get()->showsFramesLate())
            tie.drawable.get()->settlePendingFrame();
        makeFrontFrame(tie, width, height, shown);
        prepareComposition(tie);
        const GLuint renderbuffer = tie.renderbuffer;
        // Small enough for the function's own storage: nothing is allocated.
        return tie.drawable.get()->presentFrameOnDemand(
            [this, renderbuffer](PresentedFrame& frame) { return readFrontFrame(renderbuffer, frame); });
    }
    {
        GLBindingRestorer restorer;
        // A texture shown, now or before a present again, is read as the frame.
        const bool fromShown = shown || (t_presentingAgain && tie.shown.texture);
        if (fromShown) {
            makeFrontFrame(tie, width, height, shown);
            glBindFramebuffer(GL_FRAMEBUFFER, frontFrameTarget(tie));
        } else {
            setShownTexture(tie, {});
            glBindFramebuffer(GL_FRAMEBUFFER, tie.source.get());
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        readPixelsTopDown(width, height, m_presentPixels, fromShown && frontIsTopDown(tie));
    }
    return tie.drawable.get()->presentFrame(m_presentPixels, width, height);
}

// Swapping the storage costs nothing. The copy is queued like a draw, but on
// llvmpipe reading a renderbuffer that is being drawn waits for the frame to
// be finished, so presenting by copy waits for the frame.
void EAGLContext::makeFrontFrame(DrawableTie& tie, int width, int height, ShownTexture* shown)
{
    // Presented again, the front frame keeps the last frame: the game's
    // buffer may have been cleared since.
    if (t_presentingAgain && hasFrontFrame(tie) && tie.frontWidth == width && tie.frontHeight == height)
        return;
    setShownTexture(tie, shown ? std::move(*shown) : ShownTexture {});
    if (tie.shown.texture) {
        tie.frontWidth = width;
        tie.frontHeight = height;
        return;
    }
    if (tie.swapped) {
        // The storage has the renderbuffer's size for as long as the tie lasts.
        tie.swapped->swap();
        tie.frontWidth = width;
        tie.frontHeight = height;
        return;
    }
    GLBindingRestorer restorer;
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    if (!tie.frontFrame || tie.frontWidth != width || tie.frontHeight != height) {
        // The old texture may hold a frame a reader still points at.
        tie.drawable.get()->settlePendingFrame();
        tie.frontFrame = GLTexture::generate();
        tie.frontTarget = {};
        glBindTexture(GL_TEXTURE_2D, tie.frontFrame.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        tie.frontWidth = width;
        tie.frontHeight = height;
    } else {
        glBindTexture(GL_TEXTURE_2D, tie.frontFrame.get());
    }
    // The texture has the renderbuffer's size and format, so the copy cannot
    // fail; GL's error flag is left to the game, whose calls set it.
    glBindFramebuffer(GL_FRAMEBUFFER, tie.source.get());
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
}

void EAGLContext::setShownTexture(DrawableTie& tie, ShownTexture shown)
{
    // Not kept attached: the framebuffer would keep a deleted texture's storage.
    if (!shown.texture && tie.shownTarget) {
        tie.shownTarget = {};
        tie.shownTargetTexture = 0;
    }
    // The texture shown before goes back to its owner, which may draw into
    // it (or delete it) from now on.
    tie.shown = std::move(shown);
}

void EAGLContext::prepareComposition(DrawableTie& tie)
{
    EAGLDrawable::FrameCompositor* compositor = tie.drawable.get()->compositor();
    tie.composites = compositor && hasFrontFrame(tie) && compositor->prepare(tie.frontWidth, tie.frontHeight);
    tie.composed = false;
}

GLuint EAGLContext::frontFrameTarget(DrawableTie& tie)
{
    if (tie.shown.texture) {
        waitForFence(tie.shown.drawn);
        tie.shown.drawn.reset();
        if (!tie.shownTarget)
            tie.shownTarget = GLFramebuffer::generate();
        if (tie.shownTargetTexture != tie.shown.texture) {
            GLBindingRestorer restorer;
            glBindFramebuffer(GL_FRAMEBUFFER, tie.shownTarget.get());
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tie.shown.texture, 0);
            tie.shownTargetTexture = tie.shown.texture;
        }
        return tie.shownTarget.get();
    }
    if (tie.swapped)
        return tie.swapped->frontTarget();
    if (!tie.frontTarget) {
        GLBindingRestorer restorer;
        tie.frontTarget = GLFramebuffer::generate();
        glBindFramebuffer(GL_FRAMEBUFFER, tie.frontTarget.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tie.frontFrame.get(), 0);
    }
    return tie.frontTarget.get();
}

GLuint EAGLContext::shownFrameTarget(DrawableTie& tie)
{
    const GLuint front = frontFrameTarget(tie);
    EAGLDrawable::FrameCompositor* compositor = tie.drawable.get()->compositor();
    if (!tie.composites || !compositor)
        return front;
    GLBindingRestorer restorer;
    if (tie.composed)
        return tie.composedTarget.get();
    const int width = tie.frontWidth;
    const int height = tie.frontHeight;
    if (!tie.composedFrame || tie.composedWidth != width || tie.composedHeight != height) {
        GLint boundTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        tie.composedFrame = GLTexture::generate();
        glBindTexture(GL_TEXTURE_2D, tie.composedFrame.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
        tie.composedTarget = GLFramebuffer::generate();
        glBindFramebuffer(GL_FRAMEBUFFER, tie.composedTarget.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tie.composedFrame.get(), 0);
        tie.composedWidth = width;
        tie.composedHeight = height;
    }
    // The frame copied as it is (in GL's row order), then drawn over.
    if (frontIsTopDown(tie)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, front);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, tie.composedTarget.get());
        const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, height, width, 0, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (scissored)
            glEnable(GL_SCISSOR_TEST);
    } else {
        GLint boundTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        glBindFramebuffer(GL_FRAMEBUFFER, front);
        glBindTexture(GL_TEXTURE_2D, tie.composedFrame.get());
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, tie.composedTarget.get());
    GLint viewport[4] {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, width, height);
    compositor->draw(width, height);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    tie.composed = true;
    return tie.composedTarget.get();
}

bool EAGLContext::canBlitFramebuffer()
{
    if (m_blitSupport == BlitSupport::Unknown) {
        const bool blit = hasFramebufferBlit();
        m_blitSupport = blit ? BlitSupport::Present : BlitSupport::Absent;
        if (!blit) {
            const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            log(LogLevel::Warning, "EAGL: no framebuffer blit (%s): frames reach the window as pixels",
                version ? version : "no version");
        }
    }
    return m_blitSupport == BlitSupport::Present;
}

// The frame is made the front frame for the drawable's reader first, then
// blitted from the renderbuffer itself, or from the front frame when the
// renderbuffer has swapped to its other storage.
// The window surface is current only for the blit and the swap: the
// runtime's contexts otherwise stay without a surface. Making a surface
// current for the first time sets the context's viewport and scissor box to
// its size, so both are put back.
bool EAGLContext::presentOnWindowSurface(DrawableTie& tie, EGLSurface surface, int width, int height)
{
    prepareComposition(tie);
    const int targetWidth = tie.drawable.get()->width();
    const int targetHeight = tie.drawable.get()->height();
    const bool sameSize = targetWidth == width && targetHeight == height;
    // At its size the frame is blitted into the window and drawn over there;
    // scaled, it is drawn over first. Presented again, it comes from the
    // front frame: the renderbuffer may have been cleared since.
    const bool drawsInWindow = tie.composites && sameSize;
    const bool composedFirst = tie.composites && !sameSize;
    const GLuint blitSource = composedFirst                     ? shownFrameTarget(tie)
        : t_presentingAgain || tie.swapped || tie.shown.texture ? frontFrameTarget(tie)
                                                                : tie.source.get();
    // The composition is in GL's row order.
    const bool flip = !composedFirst && frontIsTopDown(tie);
    GLint viewport[4] {};
    GLint scissorBox[4] {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const EGLDisplay display = m_sharegroup->connection().display();
    if (!eglMakeCurrent(display, surface, surface, m_context)) {
        log(LogLevel::Error, "EAGL: the window surface cannot be made current (EGL error 0x%04x)", eglGetError());
        return false;
    }
    {
        GLBindingRestorer restorer;
        const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, blitSource);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, flip ? height : 0, width, flip ? 0 : height, 0, 0, targetWidth, targetHeight,
            GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
        if (scissored)
            glEnable(GL_SCISSOR_TEST);
        if (drawsInWindow) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, width, height);
            tie.drawable.get()->compositor()->draw(width, height);
        }
    }
    const bool swapped = eglSwapBuffers(display, surface);
    const EGLint swapError = swapped ? EGL_SUCCESS : eglGetError();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!swapped) {
        log(LogLevel::Error, "EAGL: eglSwapBuffers failed (EGL error 0x%04x)", swapError);
        return false;
    }
    const GLuint renderbuffer = tie.renderbuffer;
    tie.drawable.get()->didSwapFrame(
        [this, renderbuffer](PresentedFrame& frame) { return readFrontFrame(renderbuffer, frame); });
    return true;
}

bool EAGLContext::readFrontFrame(GLuint renderbuffer, PresentedFrame& frame)
{
    auto tie = std::find_if(
        m_ties.begin(), m_ties.end(), [&](const DrawableTie& entry) { return entry.renderbuffer == renderbuffer; });
    if (tie == m_ties.end() || !hasFrontFrame(*tie))
        return false;
    EAGLContext* previous = t_currentContext;
    if (!setCurrentContext(this))
        return false;
    {
        GLBindingRestorer restorer;
        glBindFramebuffer(GL_FRAMEBUFFER, shownFrameTarget(*tie));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // A composition is in GL's row order whatever the front frame's.
        readPixelsTopDown(tie->frontWidth, tie->frontHeight, frame.pixels, frontIsTopDown(*tie) && !tie->composed);
    }
    frame.width = tie->frontWidth;
    frame.height = tie->frontHeight;
    setCurrentContext(previous);
    return true;
}

} // namespace vorel
