// iOSGLContext: the screen context, the root of every GLContext. Its default
// framebuffer has a colour renderbuffer, whose storage comes from the GL view's
// drawable, and a packed depth-stencil renderbuffer of the same size; the
// frame is shown by presenting the colour renderbuffer to the drawable.
//
// REQUIRES: main thread only.
#pragma once

#include "platform/eagl/EAGLDrawable.h"
#include "rt2/graphics/GLContext.h"

#include <GLES2/gl2ext.h>

namespace vorel {

class iOSGLContext final : public GLContext {
public:
    // The screen context (attributes alpha, depth and stencil), made current.
    // Null, with a logged error, when the platform context cannot be made.
    static std::unique_ptr<iOSGLContext> create();
    ~iOSGLContext() override;

    // Gives the colour renderbuffer storage from `drawable` (borrowed: it must
    // outlive the context or the next call) and the depth-stencil renderbuffer
    // storage of the same size, attached as depth and stencil. False, with a
    // logged error, when the storage is refused or the framebuffer is not
    // complete. Called by the GL view whenever its layer is laid out.
    bool attachDrawableStorage(EAGLDrawable& drawable);

    // Discards the depth and stencil content (when GL_EXT_discard_framebuffer
    // is offered) and presents the colour renderbuffer to the drawable; a
    // failure is logged at DEBUG and the frame is lost.
    void swapBuffers() override;

    GLuint colorRenderbuffer() const { return m_colorRenderbuffer.get(); }

private:
    explicit iOSGLContext(std::unique_ptr<EAGLContext> platformContext);

    GLRenderbuffer m_colorRenderbuffer;
    PFNGLDISCARDFRAMEBUFFEREXTPROC m_discardFramebuffer { nullptr };
};

} // namespace vorel
