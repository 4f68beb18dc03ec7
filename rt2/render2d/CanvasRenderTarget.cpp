// A 2D canvas's render target. Storage is made lazily (dirty) so that a canvas
// resized several times before it draws allocates once; every bind reattaches
// the target's texture because the framebuffer is shared by all canvases.
#include "rt2/render2d/CanvasRenderTarget.h"

#include "rt2/base/Assert.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/TextureSampling.h"

#include <algorithm>
#include <utility>

namespace vorel {

CanvasRenderTarget::CanvasRenderTarget(ObjectRef<Shared2dContext> shared, uint32_t contextId)
    : m_shared(std::move(shared))
    , m_contextId(contextId)
    , m_framebuffer(m_shared->context().defaultFramebuffer())
    , m_stencilRenderbuffer(m_shared->context().createStencilBuffer())
{
    VOREL_ASSERT_MAIN_THREAD();
}

CanvasRenderTarget::~CanvasRenderTarget()
{
    GLContext& gl = glContext();
    gl.makeCurrent();
    if (m_framebuffer) {
        if (m_shared->currentTarget() == this)
            GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, 0);
        if (m_framebuffer != gl.defaultFramebuffer())
            glDeleteFramebuffers(1, &m_framebuffer);
        GLStateCache::deleteTexture(m_colorTexture);
        if (m_stencilRenderbuffer && m_stencilRenderbuffer != gl.createStencilBuffer())
            glDeleteRenderbuffers(1, &m_stencilRenderbuffer);
    }
    if (m_shared->currentTarget() == this)
        m_shared->setCurrentTarget(nullptr);
}

void CanvasRenderTarget::makeCurrent()
{
    VOREL_ASSERT_MAIN_THREAD();
    glContext().makeCurrent();
    m_shared->setCurrentTarget(this);
}

void CanvasRenderTarget::resize(uint32_t width, uint32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (int32_t(width) < 0 || int32_t(height) < 0)
        return;
    const auto limit = uint32_t(std::max(maxSize(), 1));
    if (width > limit || height > limit) {
        log(LogLevel::Warning, "CanvasResize(%d, %d) exceeds the limitted size(%d) of this device.", int32_t(width),
            int32_t(height), int32_t(limit));
        width = std::min(width, limit);
        height = std::min(height, limit);
    }
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_dirty = true;
}

void CanvasRenderTarget::attachStencil()
{
    GLContext& gl = glContext();
    if (m_stencilRenderbuffer == gl.createStencilBuffer()) {
        // Stores and attaches the shared stencil buffer at this size.
        gl.setSize(int(m_width), int(m_height));
        gl.resizeBuffers(int(m_width), int(m_height));
    } else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencilRenderbuffer);
}

void CanvasRenderTarget::bind()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_dirty) {
        // New storage has no content to get back.
        m_restoreShown = false;
        ensureFramebuffer();
        return;
    }
    // The frame shown last is drawn before this one is queued: the script
    // makes its next frame while the driver draws the last, and the driver,
    // which keeps the memory of every frame queued, holds one at a time.
    waitForFence(m_shownDrawn);
    m_shownDrawn.reset();
    if (!m_colorTexture)
        makeColorTexture();
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // The framebuffer and its stencil buffer are shared by every canvas: they
    // get this target's size before anything is read through them. With the
    // stencil of the canvas bound before, the framebuffer is only as large as
    // both, and the copy back would stop at that canvas's size.
    attachStencil();
    if (m_restoreShown)
        restoreShownContent();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
    GLStateCache::viewport(0, 0, GLsizei(m_width), GLsizei(m_height));
    GLStateCache::disable(GL_SCISSOR_TEST);
    GLStateCache::stencilMask(0xffffffff);
    glClear(GL_STENCIL_BUFFER_BIT);
}

EAGLContext::ShownTexture CanvasRenderTarget::showOnScreen()
{
    VOREL_ASSERT_MAIN_THREAD();
    VOREL_ASSERT(!m_dirty);
    // Shown already and not drawn into since: the screen shows it again.
    if (!m_restoreShown) {
        VOREL_ASSERT(m_colorTexture);
        m_shownBefore = std::move(m_shown);
        m_shown = std::make_shared<ScreenTexture>(
            m_shared->objectHome(), std::exchange(m_colorTexture, 0), m_width, m_height);
        m_restoreShown = true;
    }
    EAGLContext::ShownTexture shown { m_shown->name, true, m_shown, {} };
    // Fences are OpenGL ES 3's, as the blit the screen needs to show the texture.
    if (!glContext().hasFramebufferBlit())
        return shown;
    // The screen no longer waits for the frame; the next bind does (below).
    m_shownDrawn.reset(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    shown.drawn = fenceAndFlush();
    return shown;
}

CanvasRenderTarget::ScreenTexture::~ScreenTexture()
{
    if (name)
        home->deleteName(GLObjectHome::NameScope::ShareGroup, GLStateCache::deleteTexture, name);
}

void CanvasRenderTarget::makeColorTexture()
{
    GLStateCache::activeTexture(GL_TEXTURE0);
    // The screen holds the texture it shows until its next frame, so the one
    // shown before last is free again by now, unless a frame went unshown.
    if (m_shownBefore && m_shownBefore.use_count() == 1) {
        const bool sized = m_shownBefore->width == m_width && m_shownBefore->height == m_height;
        m_colorTexture = std::exchange(m_shownBefore->name, 0);
        m_shownBefore.reset();
        if (sized)
            return;
        GLStateCache::bindTexture(GL_TEXTURE_2D, m_colorTexture);
    } else {
        m_shownBefore.reset();
        glGenTextures(1, &m_colorTexture);
        GLStateCache::bindTexture(GL_TEXTURE_2D, m_colorTexture);
        setLinearClampedSampling();
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_width), GLsizei(m_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
}

// The shown texture is read through the bound framebuffer; the colour
// texture is attached again right after.
void CanvasRenderTarget::restoreShownContent()
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_shown->name, 0);
    GLStateCache::activeTexture(GL_TEXTURE0);
    GLStateCache::bindTexture(GL_TEXTURE_2D, m_colorTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(m_width), GLsizei(m_height));
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    m_restoreShown = false;
}

void CanvasRenderTarget::ensureFramebuffer()
{
    if (!m_framebuffer)
        glGenFramebuffers(1, &m_framebuffer);
    GLStateCache::activeTexture(GL_TEXTURE0);
    if (!m_colorTexture) {
        glGenTextures(1, &m_colorTexture);
        GLStateCache::bindTexture(GL_TEXTURE_2D, m_colorTexture);
        setLinearClampedSampling();
    } else
        GLStateCache::bindTexture(GL_TEXTURE_2D, m_colorTexture);
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_width), GLsizei(m_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);

    if (!m_stencilRenderbuffer)
        glGenRenderbuffers(1, &m_stencilRenderbuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
    // The shared stencil buffer is sized through its GL context, which keeps its size.
    if (m_stencilRenderbuffer == glContext().createStencilBuffer())
        attachStencil();
    else {
        GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_stencilRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, GLsizei(m_width), GLsizei(m_height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencilRenderbuffer);
    }
    GLStateCache::viewport(0, 0, GLsizei(m_width), GLsizei(m_height));

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        log(LogLevel::Error, "Failed to make complete framebuffer object 0x%X", status);

    GLStateCache::disable(GL_SCISSOR_TEST);
    GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLStateCache::stencilMask(0xffffffff);
    GLStateCache::clearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    m_dirty = false;
}

} // namespace vorel
