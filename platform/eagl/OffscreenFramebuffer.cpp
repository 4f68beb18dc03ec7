// Renderbuffers rather than a texture, because the drawable on a device is a
// renderbuffer too; whoever needs the image as a texture copies or reads it.
// The bindings are saved and restored around every member, so that a state
// cache above this layer never sees a binding it did not make.
#include "platform/eagl/OffscreenFramebuffer.h"

#include "platform/eagl/ExtensionList.h"
#include "platform/eagl/GLBindingRestorer.h"
#include "platform/eagl/PixelReadback.h"
#include "rt2/base/Log.h"

#include <GLES2/gl2ext.h>

namespace vorel {

namespace {

bool isSizeAllowed(int width, int height)
{
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maximum);
    if (width < 1 || height < 1 || width > maximum || height > maximum) {
        log(LogLevel::Error, "Offscreen framebuffer: size %dx%d is outside 1..%d", width, height, maximum);
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<OffscreenFramebuffer> OffscreenFramebuffer::create(int width, int height)
{
    for (const char* extension : { "GL_OES_rgb8_rgba8", "GL_OES_packed_depth_stencil" }) {
        if (!hasGLExtension(extension)) {
            log(LogLevel::Error, "Offscreen framebuffer: the context lacks %s", extension);
            return nullptr;
        }
    }
    if (!isSizeAllowed(width, height))
        return nullptr;
    std::unique_ptr<OffscreenFramebuffer> drawable(new OffscreenFramebuffer);
    drawable->m_framebuffer = GLFramebuffer::generate();
    drawable->m_colorRenderbuffer = GLRenderbuffer::generate();
    drawable->m_depthStencilRenderbuffer = GLRenderbuffer::generate();
    if (!drawable->m_framebuffer || !drawable->m_colorRenderbuffer || !drawable->m_depthStencilRenderbuffer) {
        log(LogLevel::Error, "Offscreen framebuffer: no GL names (GL error 0x%04x)", glGetError());
        return nullptr;
    }
    if (!drawable->allocate(width, height))
        return nullptr;
    return drawable;
}

bool OffscreenFramebuffer::allocate(int width, int height)
{
    GLBindingRestorer restorer;
    while (glGetError() != GL_NO_ERROR) { } // report only what the calls below raise
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencilRenderbuffer.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorRenderbuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilRenderbuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilRenderbuffer.get());
    const GLenum error = glGetError();
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (error != GL_NO_ERROR || status != GL_FRAMEBUFFER_COMPLETE) {
        log(LogLevel::Error, "Offscreen framebuffer: %dx%d failed (GL error 0x%04x, status 0x%04x)", width, height,
            error, status);
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

bool OffscreenFramebuffer::resize(int width, int height)
{
    if (width == m_width && height == m_height)
        return true;
    if (!isSizeAllowed(width, height))
        return false;
    if (allocate(width, height))
        return true;
    // Put the old storage back so that the drawable stays usable.
    if (!allocate(m_width, m_height))
        log(LogLevel::Error, "Offscreen framebuffer: restoring %dx%d failed", m_width, m_height);
    return false;
}

std::vector<uint8_t> OffscreenFramebuffer::readPixels() const
{
    GLBindingRestorer restorer;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return readPixelsTopDown(m_width, m_height);
}

} // namespace vorel
