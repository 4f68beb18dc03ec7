// RenderingContextBase: what every drawing context a canvas hands out has (the
// 2D context and the WebGL context): its canvas, its viewport and scissor box
// in canvas pixels, its kind and a serial id, and the operations through which
// the rest of the runtime resizes it and makes it current without knowing its
// kind.
//
// The runtime is handed in (RenderingRuntime) instead of being read from the
// runtime context, so that graphics stands on the base library alone.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/core/RenderingCanvas.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLContextOwner.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vorel {

class WebGLTexture;

// What a rendering context needs of the runtime that makes it.
struct RenderingRuntime {
    // The screen context; borrowed: it outlives every rendering context and
    // every WebGL object of the runtime.
    GLContext* screenContext { nullptr };
    // The option "runtime.mode": in mode 1 every WebGL context draws offscreen.
    int32_t mode { 0 };
    // The canvas the screen shows, null while there is none (or nobody says):
    // a WebGL context of any other canvas draws offscreen.
    std::function<const RenderingCanvas*()> mainCanvas {};
};

// A context lives while the page can reach it: through its own JS object, or
// through its canvas's (which keeps it while the canvas is in the document or
// shown). It keeps its canvas counted but does not pin the canvas's JS object,
// since that reaches the context's and would keep both for ever. A collected
// context is torn down between frames, not inside the collector.
class RenderingContextBase : public CoreObject, public GLContextOwner {
public:
    enum Kind : uint32_t { Context2D = 0, WebGL = 1 };

    // Tells the canvas that the context is going and lets the canvas go.
    ~RenderingContextBase() override;

    // Its teardown switches GL contexts.
    bool releasesAfterCollection() const final { return true; }
    // Rendering contexts alive in the process.
    static size_t liveCount();

    // The drawing surface becomes `width` x `height` pixels.
    virtual void resize(uint32_t width, uint32_t height) = 0;
    // Makes the context's GL context current.
    virtual void makeCurrent() = 0;

    // The surface as a PNG data URL ("data:image/png;base64,...").
    virtual std::string toDataURL() = 0;
    // Copies the surface into level `level` of texture `texture` (bound to
    // `target`, a cube-map face for cube maps) of the same share group, and
    // leaves the texture binding of the active unit as it was. The context
    // is made current; the caller's context is not made current again.
    virtual void copyToTexture(GLuint texture, GLenum target, GLint level, GLenum internalformat) = 0;
    // The same into the part of the texture at (xoffset, yoffset).
    virtual void copyToSubTexture(GLuint texture, GLenum target, GLint level, GLint xoffset, GLint yoffset) = 0;
    // A new texture holding a copy of the surface, with one reference for the caller.
    virtual ObjectRef<WebGLTexture> createTextureObject() = 0;

    // The viewport and scissor box as the script last set them, in canvas pixels.
    GLBox viewportBox() const override { return m_viewport; }
    GLBox scissorBox() const override { return m_scissor; }

    RenderingCanvas* canvas() const { return m_canvas.get(); }
    uint32_t kind() const { return m_kind; }
    uint32_t id() const { return m_id; }
    const RenderingRuntime& runtime() const { return m_runtime; }

protected:
    // `canvas` may be null; kept for the context's life.
    RenderingContextBase(const RenderingRuntime& runtime, RenderingCanvas* canvas, uint32_t kind);

    // The drawing surface is now `width` x `height` pixels of `bytesPerPixel`
    // (colour and whatever buffers go with it): the collector hears of the
    // memory beyond the largest surface it already heard of.
    void surfaceSized(uint32_t width, uint32_t height, size_t bytesPerPixel);

    GLBox m_viewport;
    GLBox m_scissor;

private:
    RenderingRuntime m_runtime;
    ObjectRef<RenderingCanvas> m_canvas;
    size_t m_reportedSurfaceBytes { 0 };
    uint32_t m_kind;
    uint32_t m_id;
};

} // namespace vorel
