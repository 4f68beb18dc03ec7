// The current GLContext is a plain process-wide pointer, moved only by
// makeCurrent() and the destructor. Every state change here goes through
// GLStateCache, so that the record of each context mirrors its own platform
// context and switching contexts needs no GL state at all.
#include "rt2/graphics/GLContext.h"

#include "platform/eagl/ExtensionList.h"
#include "rt2/base/Assert.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/DrawingBuffer.h"
#include "rt2/graphics/DrawingBufferProgram.h"

namespace vorel {

namespace {

GLContext* s_current = nullptr;
size_t s_liveCount = 0;

// An offscreen child's drawing must be complete before another context
// samples what it drew.
void finishCurrentChild()
{
    if (s_current && s_current->parent())
        glFinish();
}

} // namespace

size_t GLContext::liveCount()
{
    VOREL_ASSERT_MAIN_THREAD();
    return s_liveCount;
}

std::unique_ptr<GLContext> GLContext::create(GLContext* parent, uint32_t attributes)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto platformContext
        = EAGLContext::create(EAGLRenderingAPI::OpenGLES2, parent ? parent->platformContext().sharegroup() : nullptr);
    if (!platformContext) {
        log(LogLevel::Error, "GLContext: cannot create an OpenGL ES 2 context");
        return nullptr;
    }
    return std::unique_ptr<GLContext>(new GLContext(parent, attributes, std::move(platformContext)));
}

GLContext::GLContext(GLContext* parent, uint32_t attributes, std::unique_ptr<EAGLContext> platformContext)
    : m_platformContext(std::move(platformContext))
    , m_attributes(attributes)
    , m_parent(parent)
{
    VOREL_ASSERT_MAIN_THREAD();
    ++s_liveCount;
    // The state cache's constructor asks GL for the unit count, so the
    // platform context is current before it is made.
    finishCurrentChild();
    EAGLContext::setCurrentContext(m_platformContext.get());
    m_stateCache = std::make_unique<GLStateCache>();
    s_current = this;
    m_stateCache->makeCurrent();

    if (m_parent) {
        m_maxTextureSize = m_parent->m_maxTextureSize;
        m_packedDepthStencil = m_parent->m_packedDepthStencil;
        m_framebufferBlit = m_parent->m_framebufferBlit;
    } else {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
        m_packedDepthStencil = hasGLExtension("GL_OES_packed_depth_stencil");
        m_framebufferBlit = vorel::hasFramebufferBlit();
    }

    m_defaultFramebuffer = GLFramebuffer::generate();
    if (!m_defaultFramebuffer)
        log(LogLevel::Error, "create default framebuffer failed");
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_defaultFramebuffer.get());
    if (m_parent) {
        // The storage comes with resizeBuffers(), once the size is known.
        m_ownStencilRenderbuffer = GLRenderbuffer::generate();
        m_stencilRenderbuffer = m_ownStencilRenderbuffer.get();
        GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_stencilRenderbuffer);
        GLStateCache::activeTexture(GL_TEXTURE0);
        GLStateCache::disable(GL_SCISSOR_TEST);
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    m_stateCache->initVertexAttribs();
}

// Before: the state cache went last, after this context had stopped being
// current, and its bound textures were deleted from there: the deletion made
// the half-destroyed context current again (a member call through the null
// state cache) and could leave the current-context pointer at freed memory.
// Now the bound textures are released first, while this context is whole and
// current, and nothing here can leave it current. Pinned by
// GLContextTest.ContextWithABoundTextureIsDestroyedCleanly.
GLContext::~GLContext()
{
    --s_liveCount;
    makeCurrent();
    m_stateCache->releaseTextureObjects();
    makeCurrent();
    m_defaultFramebuffer.reset();
    m_ownStencilRenderbuffer.reset();
    m_depthRenderbuffer.reset();
    m_stencilRenderbuffer = 0;
    m_drawingBuffer = nullptr;
    m_drawingBufferProgram = nullptr;
    if (s_current == this) {
        if (m_parent)
            m_parent->makeCurrent();
        else {
            EAGLContext::setCurrentContext(nullptr);
            s_current = nullptr;
        }
    }
    m_stateCache = nullptr;
    m_platformContext = nullptr;
    VOREL_ASSERT(s_current != this && "a GL object deleted during ~GLContext made the dying context current");
}

GLContext* GLContext::current()
{
    VOREL_ASSERT_MAIN_THREAD();
    return s_current;
}

void GLContext::makeCurrent()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (s_current == this)
        return;
    finishCurrentChild();
    makeCurrentAfterFence();
}

void GLContext::makeCurrentAfterFence()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (s_current == this)
        return;
    s_current = this;
    EAGLContext::setCurrentContext(m_platformContext.get());
    m_stateCache->makeCurrent();
}

void GLContext::setSize(int width, int height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_resizePending = true;
}

void GLContext::resizeBuffers(int width, int height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_resizePending) {
        GLStateCache::viewport(0, 0, m_width, m_height);
        m_resizePending = false;
    }
    GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_stencilRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencilRenderbuffer);
}

void GLContext::setScreenViewport(bool force)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_owner)
        return;
    makeCurrent();
    const GLBox viewport = m_owner->viewportBox();
    const GLBox scissor = m_owner->scissorBox();
    const bool onScreen = !m_parent && m_stateCache->record().framebuffer == m_defaultFramebuffer.get();
    if (onScreen) {
        if (!m_viewportOnScreen || force) {
            const GLBox box = mapCanvasBoxToScreen(viewport);
            GLStateCache::viewport(box.x, box.y, box.width, box.height);
        }
        m_viewportOnScreen = true;
        if (!m_scissorOnScreen || force) {
            const GLBox box = mapCanvasBoxToScreen(scissor);
            GLStateCache::scissor(box.x, box.y, box.width, box.height);
        }
        m_scissorOnScreen = true;
        return;
    }
    if (m_viewportOnScreen || force)
        GLStateCache::viewport(viewport.x, viewport.y, viewport.width, viewport.height);
    m_viewportOnScreen = false;
    if (m_scissorOnScreen || force)
        GLStateCache::scissor(scissor.x, scissor.y, scissor.width, scissor.height);
    m_scissorOnScreen = false;
}

DrawingBuffer* GLContext::drawingBuffer(GLuint texture, GLsizei width, GLsizei height, bool flipped)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_drawingBuffer)
        m_drawingBuffer = std::make_unique<DrawingBuffer>(*this, flipped);
    m_drawingBufferInUse = true;
    m_drawnSinceSwap = true;
    m_shownTexture = {};
    m_drawingBuffer->setTexture(texture, width, height);
    return m_drawingBuffer.get();
}

DrawingBufferProgram& GLContext::drawingBufferProgram()
{
    VOREL_ASSERT_MAIN_THREAD();
    GLContext* root = this;
    while (root->m_parent)
        root = root->m_parent;
    if (!root->m_drawingBufferProgram) {
        root->m_drawingBufferProgram = std::make_unique<DrawingBufferProgram>();
        // A program that fails stays in place with the names it got; the
        // failure is logged and not retried.
        (void)root->m_drawingBufferProgram->init();
    }
    return *root->m_drawingBufferProgram;
}

void GLContext::clearScreenColor()
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLStateRecord& record = m_stateCache->record();
    if (record.framebuffer != defaultFramebuffer())
        glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer());
    const bool scissor = record.enabled[size_t(GLCapability::ScissorTest)];
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto& color = record.clearColor;
    glClearColor(color[0], color[1], color[2], color[3]);
    const auto& mask = record.colorMask;
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    if (record.framebuffer != defaultFramebuffer())
        glBindFramebuffer(GL_FRAMEBUFFER, record.framebuffer);
}

void GLContext::present()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_owner || !m_drawingBufferInUse)
        return;
    if (!m_shownTexture.texture)
        drawDrawingBuffer();
    GLStateCache::finishFrameDrawCalls();
}

void GLContext::drawDrawingBuffer()
{
    if (!m_drawingBuffer)
        return;
    makeCurrent();
    m_drawingBuffer->draw();
}

DefaultFramebufferScope::~DefaultFramebufferScope()
{
    m_context.makeCurrent();
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_context.stateCache().record().framebuffer);
    m_context.setScreenViewport(true);
}

} // namespace vorel
