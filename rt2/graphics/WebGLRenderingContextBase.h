// WebGLRenderingContextBase: the WebGL part of a rendering context that does
// not depend on how it reaches GL: the objects bound to it (each a counted
// reference) and the few values it keeps instead of asking GL.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/RenderingContextBase.h"
#include "rt2/graphics/WebGLBuffer.h"
#include "rt2/graphics/WebGLFramebuffer.h"
#include "rt2/graphics/WebGLProgram.h"
#include "rt2/graphics/WebGLRenderbuffer.h"

#include <array>

namespace vorel {

class WebGLRenderingContextBase : public RenderingContextBase {
public:
    // Drops the bindings: framebuffer, renderbuffer, element-array buffer,
    // array buffer and program, in that order.
    ~WebGLRenderingContextBase() override;

    // Samples per pixel of the drawing surface.
    virtual int32_t sampleCount() const { return 1; }
    // Draws through `context`, or through one chosen by the context when null.
    virtual void attachGLContext(GLContext* context) = 0;

    WebGLProgram* boundProgram() const { return m_boundProgram.get(); }
    WebGLBuffer* boundArrayBuffer() const { return m_boundArrayBuffer.get(); }
    WebGLBuffer* boundElementArrayBuffer() const { return m_boundElementArrayBuffer.get(); }
    WebGLRenderbuffer* boundRenderbuffer() const { return m_boundRenderbuffer.get(); }
    // Null while the context's default framebuffer is bound.
    WebGLFramebuffer* boundFramebuffer() const { return m_boundFramebuffer.get(); }

protected:
    WebGLRenderingContextBase(const RenderingRuntime& runtime, RenderingCanvas* canvas)
        : RenderingContextBase(runtime, canvas, WebGL)
    {
    }

    // Drops every binding, in the destructor's order.
    void releaseBindings();

    std::array<GLint, 2> m_maxViewportDims { 0, 0 };
    GLint m_maxTextureSize { 0 };
    bool m_unpackPremultiplyAlpha { false };
    GLfloat m_clearDepth { 1 };
    GLint m_clearStencil { 0 };
    bool m_depthWriteMask { true };
    ObjectRef<WebGLProgram> m_boundProgram;
    ObjectRef<WebGLBuffer> m_boundArrayBuffer;
    ObjectRef<WebGLBuffer> m_boundElementArrayBuffer;
    ObjectRef<WebGLRenderbuffer> m_boundRenderbuffer;
    ObjectRef<WebGLFramebuffer> m_boundFramebuffer;
};

} // namespace vorel
