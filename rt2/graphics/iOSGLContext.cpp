// The screen stays a framebuffer object, as on a device: the drawable only
// lends its storage to the colour renderbuffer and receives the presented
// frame. Every binding goes through the state cache, the storage calls
// included, so the record still equals GL after a layout.
#include "rt2/graphics/iOSGLContext.h"

#include "platform/eagl/ExtensionList.h"
#include "platform/eagl/GLFence.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <EGL/egl.h>
#include <utility>

namespace vorel {

namespace {

constexpr uint32_t screenAttributes = GLContext::Alpha | GLContext::Depth | GLContext::Stencil;

} // namespace

std::unique_ptr<iOSGLContext> iOSGLContext::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    auto platformContext = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    if (!platformContext) {
        log(LogLevel::Error, "GLContext: cannot create the screen's OpenGL ES 2 context");
        return nullptr;
    }
    return std::unique_ptr<iOSGLContext>(new iOSGLContext(std::move(platformContext)));
}

iOSGLContext::iOSGLContext(std::unique_ptr<EAGLContext> platformContext)
    : GLContext(nullptr, screenAttributes, std::move(platformContext))
{
    m_colorRenderbuffer = GLRenderbuffer::generate();
    if (!m_colorRenderbuffer)
        log(LogLevel::Error, "create color buffer failed");
    m_depthRenderbuffer = GLRenderbuffer::generate();
    if (!m_depthRenderbuffer)
        log(LogLevel::Error, "create depth buffer failed");
    m_stencilRenderbuffer = m_depthRenderbuffer.get();
    GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorRenderbuffer.get());
    // Decided by the extension list: Mesa reports "OpenGL ES 3.2" for this ES 2 context.
    if (hasGLExtension("GL_EXT_discard_framebuffer"))
        m_discardFramebuffer
            = reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(eglGetProcAddress("glDiscardFramebufferEXT"));
}

iOSGLContext::~iOSGLContext()
{
    makeCurrent();
    // Untied while this context can still be made current: a texture the
    // layer shows goes back to its owner, which deletes it through this
    // context once the 2D context is gone.
    GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer.get());
    platformContext().renderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
    m_colorRenderbuffer.reset();
}

bool iOSGLContext::attachDrawableStorage(EAGLDrawable& drawable)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer());
    GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer.get());
    if (!platformContext().renderbufferStorageFromDrawable(GL_RENDERBUFFER, &drawable)) {
        log(LogLevel::Error, "set render buffer failed");
        return false;
    }
    GLint width = 0;
    GLint height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    m_colorStorageWidth = width;
    m_colorStorageHeight = height;
    GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_depthRenderbuffer.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthRenderbuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthRenderbuffer.get());
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log(LogLevel::Error, "Failed to make complete framebuffer object 0x%X", status);
        return false;
    }
    return true;
}

void iOSGLContext::swapBuffers()
{
    VOREL_ASSERT_MAIN_THREAD();
    EAGLContext::ShownTexture shown = takeShownTexture();
    // The layer waits on the shown texture's fence before it reads the
    // texture, so the 2D context that drew it is left unfinished: its next
    // frame overlaps the driver's drawing of this one.
    if (shown.drawn)
        makeCurrentAfterFence();
    else
        makeCurrent();
    if (m_discardFramebuffer) {
        const GLenum attachments[] = { GL_DEPTH_ATTACHMENT };
        m_discardFramebuffer(GL_FRAMEBUFFER, 1, attachments);
    }
    GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer.get());
    // Presented once more with nothing drawn since a drawn frame (a stop's
    // last present): that frame is shown again. The default framebuffer no
    // longer holds it: the frame was a texture, or the renderbuffer's storage
    // swapped at the present and holds the frame before last.
    const bool drawn = std::exchange(m_drawnSinceSwap, false);
    if (!drawn && m_lastPresentDrawn && platformContext().presentFrontFrame(GL_RENDERBUFFER))
        return;
    m_lastPresentDrawn = drawn;
    m_lastFrameShownAsIs = false;
    if (shown.texture) {
        m_lastFrameShownAsIs = platformContext().presentTexture(GL_RENDERBUFFER, shown);
        if (m_lastFrameShownAsIs)
            return;
        // The layer cannot show a texture: the frame goes through the renderbuffer.
        waitForFence(shown.drawn);
        drawDrawingBuffer();
        GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer.get());
    }
    if (!platformContext().presentRenderbuffer(GL_RENDERBUFFER))
        log(LogLevel::Debug, "GLContext: swap buffer failed");
}

} // namespace vorel
