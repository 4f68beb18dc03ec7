// The images are made from textures, not from renderbuffers, only so that
// the front frame can be attached where a reader needs it; either shares the
// storage alike.
#include "platform/eagl/SwappedFrameStorage.h"

#include "platform/eagl/ExtensionList.h"
#include "platform/eagl/GLBindingRestorer.h"
#include "rt2/base/Log.h"

#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>
#include <cstdint>

namespace vorel {

namespace {

struct ImageEntryPoints {
    PFNEGLCREATEIMAGEKHRPROC createImage { nullptr };
    PFNEGLDESTROYIMAGEKHRPROC destroyImage { nullptr };
    PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC renderbufferStorage { nullptr };
};

const ImageEntryPoints& entryPoints()
{
    static const ImageEntryPoints points {
        reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR")),
        reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR")),
        reinterpret_cast<PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC>(
            eglGetProcAddress("glEGLImageTargetRenderbufferStorageOES")),
    };
    return points;
}

} // namespace

std::unique_ptr<SwappedFrameStorage> SwappedFrameStorage::create(
    EGLDisplay display, EGLContext context, int width, int height)
{
    const ImageEntryPoints& points = entryPoints();
    if (!points.createImage || !points.destroyImage || !points.renderbufferStorage
        || !hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_gl_texture_2D_image")
        || !hasGLExtension("GL_OES_EGL_image") || !hasFramebufferBlit()) // fences come with ES 3, as the blit
        return nullptr;
    std::unique_ptr<SwappedFrameStorage> storage(new SwappedFrameStorage(display));
    GLBindingRestorer restorer;
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    const EGLint attributes[] = { EGL_GL_TEXTURE_LEVEL_KHR, 0, EGL_NONE };
    for (int index = 0; index < 2; ++index) {
        storage->m_textures[index] = GLTexture::generate();
        glBindTexture(GL_TEXTURE_2D, storage->m_textures[index].get());
        // Complete without mipmaps, as an image needs.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        storage->m_images[index] = points.createImage(display, context, EGL_GL_TEXTURE_2D_KHR,
            reinterpret_cast<EGLClientBuffer>(uintptr_t(storage->m_textures[index].get())), attributes);
        if (storage->m_images[index] == EGL_NO_IMAGE) {
            log(LogLevel::Warning, "EAGL: no EGL image of a frame texture (EGL error 0x%04x)", eglGetError());
            glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
            return nullptr;
        }
        storage->m_targets[index] = GLFramebuffer::generate();
        glBindFramebuffer(GL_FRAMEBUFFER, storage->m_targets[index].get());
        glFramebufferTexture2D(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, storage->m_textures[index].get(), 0);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    if (!storage->attachFirstToRenderbuffer())
        return nullptr;
    return storage;
}

SwappedFrameStorage::~SwappedFrameStorage()
{
    for (EGLImage image : m_images) {
        if (image != EGL_NO_IMAGE)
            entryPoints().destroyImage(m_display, image);
    }
}

bool SwappedFrameStorage::attachFirstToRenderbuffer()
{
    while (glGetError() != GL_NO_ERROR) { } // report only what the storage call raises
    entryPoints().renderbufferStorage(GL_RENDERBUFFER, m_images[0]);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        log(LogLevel::Warning, "EAGL: a frame texture cannot back the renderbuffer (GL error 0x%04x)", error);
        return false;
    }
    return true;
}

void SwappedFrameStorage::swap()
{
    waitForFence(m_frameDrawn);
    // Also hands the frame to the driver's threads now.
    m_frameDrawn = fenceAndFlush();
    // Both images have the storage create() took for the renderbuffer, so GL
    // has no reason to refuse the other; its error flag is left to the game.
    m_front = m_back;
    m_back = 1 - m_back;
    entryPoints().renderbufferStorage(GL_RENDERBUFFER, m_images[m_back]);
}

} // namespace vorel
