// SwappedFrameStorage: the drawable storage of a renderbuffer as two RGBA8
// textures that it shares storage with through EGL images, one drawn into
// while the other keeps the frame presented last. Presenting swaps them, so
// the presented frame is kept without copying it and without waiting for it
// to be drawn. The renderbuffer's content after a swap is the frame before
// last: the storage is not retained, as a layer without retained backing.
// As presenting no longer waits for the frame, a swap waits for the frame
// before last instead: the driver then holds at most two frames of work
// (Mesa's software rasteriser keeps the memory of every frame queued).
// REQUIRES for every member, the destructor included: the context that made
// it is current on the calling thread.
#pragma once

#include "platform/eagl/GLFence.h"
#include "platform/eagl/GLHandle.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <memory>

namespace vorel {

class SwappedFrameStorage {
public:
    // Gives the renderbuffer bound to GL_RENDERBUFFER storage of `width` x
    // `height` from the first texture. Null when `display` or the current
    // context lacks EGL images of textures, or when EGL or GL refuses them;
    // the renderbuffer's storage is then as it was. Leaves the GL bindings as
    // it found them.
    static std::unique_ptr<SwappedFrameStorage> create(EGLDisplay display, EGLContext context, int width, int height);
    ~SwappedFrameStorage();
    SwappedFrameStorage(const SwappedFrameStorage&) = delete;
    SwappedFrameStorage& operator=(const SwappedFrameStorage&) = delete;

    // The texture drawn into so far becomes the front frame, and the
    // renderbuffer bound to GL_RENDERBUFFER (the one create() gave storage)
    // draws into the other from now on. Waits until the frame before the one
    // swapped out is drawn.
    void swap();
    // A framebuffer with the front frame attached, to read or blit from; 0
    // before the first swap.
    GLuint frontTarget() const { return m_front < 0 ? 0 : m_targets[m_front].get(); }

private:
    explicit SwappedFrameStorage(EGLDisplay display)
        : m_display(display)
    {
    }
    bool attachFirstToRenderbuffer();

    EGLDisplay m_display;
    GLTexture m_textures[2];
    EGLImage m_images[2] { EGL_NO_IMAGE, EGL_NO_IMAGE };
    GLFramebuffer m_targets[2];
    int m_back { 0 }; // the texture the renderbuffer draws into
    int m_front { -1 };
    // Signalled once the frame last swapped out is drawn.
    GLFence m_frameDrawn;
};

} // namespace vorel
