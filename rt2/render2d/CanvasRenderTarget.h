// CanvasRenderTarget: where one 2D canvas context draws: its own colour
// texture on the shared 2D GL context's framebuffer, with that context's
// stencil renderbuffer sized to match. All canvases of a runtime share the one
// framebuffer and stencil buffer; a target attaches its texture (and sizes the
// stencil) every time it is bound, and makes its own framebuffer or
// renderbuffer only when the GL context has none.
//
// Canvas row 0 is texture row 0 (the renderer draws y-down into it).
//
// REQUIRES: main thread only.
#pragma once

#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/GLFence.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/GLObjectHome.h"
#include "rt2/graphics/Shared2dContext.h"

#include <GLES2/gl2.h>
#include <cstdint>
#include <memory>

namespace vorel {

class CanvasRenderTarget {
public:
    static constexpr uint32_t initialWidth = 300;
    static constexpr uint32_t initialHeight = 150;

    // A dirty 300 x 150 target on `shared`, for the context with `contextId`.
    CanvasRenderTarget(ObjectRef<Shared2dContext> shared, uint32_t contextId);
    // Deletes what the target owns with its GL context current, and stops
    // being the shared context's current target.
    ~CanvasRenderTarget();
    CanvasRenderTarget(const CanvasRenderTarget&) = delete;
    CanvasRenderTarget& operator=(const CanvasRenderTarget&) = delete;

    Shared2dContext& shared() const { return *m_shared; }
    GLContext& glContext() const { return m_shared->context(); }
    uint32_t contextId() const { return m_contextId; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    // The GL context's size limit.
    int32_t maxSize() const { return glContext().maxTextureSize(); }
    bool isDirty() const { return m_dirty; }
    void setDirty() { m_dirty = true; }
    GLuint framebuffer() const { return m_framebuffer; }
    GLuint stencilRenderbuffer() const { return m_stencilRenderbuffer; }
    // The texture holding the target's content: the colour texture, or the
    // one the screen shows while its content is not yet back (see below).
    GLuint colorTexture() const { return m_restoreShown ? m_shown->name : m_colorTexture; }
    // The target now draws into `texture` (whose owner it becomes); 0 makes
    // a new one at the next bind. A texture the target had is not deleted:
    // the caller took it (takeTexture).
    void setColorTexture(GLuint texture) { m_colorTexture = texture; }

    // Makes the GL context current and this the shared context's current target.
    void makeCurrent();
    // The new size: a negative one (as signed 32 bits) is ignored, one over the
    // limit is clamped (with a warning), 0 becomes 1. A change marks the
    // storage dirty: the contents are lost at the next bind.
    void resize(uint32_t width, uint32_t height);
    // Binds the framebuffer with this target's texture and stencil, the
    // viewport on the whole target and a cleared stencil; remakes the storage
    // first when dirty, and gives the colour texture the shown content back
    // unless that was forgotten. REQUIRES: makeCurrent().
    void bind();

    // The screen shows the target's content without copying it: the colour
    // texture goes to the screen, which keeps it unchanged while it holds
    // `keepAlive` (until its next frame), and the target draws into another
    // texture from then on. That one gets the content back (a copy) at the
    // next bind, unless forgetShownContent() said first that what is drawn
    // next covers the whole target. The texture comes with a fence after the
    // drawing, so that the screen may leave this context unfinished.
    // REQUIRES: makeCurrent(), nothing pending and the storage made (bound
    // since the last resize).
    EAGLContext::ShownTexture showOnScreen();
    void forgetShownContent() { m_restoreShown = false; }

private:
    // A colour texture the screen may hold: deleted on the 2D context,
    // whichever of the two lets it go last.
    struct ScreenTexture {
        ScreenTexture(std::shared_ptr<GLObjectHome> home, GLuint name, uint32_t width, uint32_t height)
            : home(std::move(home))
            , name(name)
            , width(width)
            , height(height)
        {
        }
        ~ScreenTexture();
        ScreenTexture(const ScreenTexture&) = delete;
        ScreenTexture& operator=(const ScreenTexture&) = delete;

        std::shared_ptr<GLObjectHome> home;
        GLuint name;
        uint32_t width;
        uint32_t height;
    };

    // A colour texture for drawing, when the target has none: the one
    // shown before last once the screen has let it go, else a new one.
    void makeColorTexture();
    void restoreShownContent();
    void ensureFramebuffer();
    void attachStencil();

    ObjectRef<Shared2dContext> m_shared;
    uint32_t m_contextId;
    uint32_t m_width { initialWidth };
    uint32_t m_height { initialHeight };
    bool m_dirty { true };
    GLuint m_framebuffer;
    GLuint m_colorTexture { 0 };
    GLuint m_stencilRenderbuffer;
    // What the screen shows (showOnScreen) and what it showed before.
    std::shared_ptr<ScreenTexture> m_shown;
    std::shared_ptr<ScreenTexture> m_shownBefore;
    // The content is in m_shown, not yet copied back.
    bool m_restoreShown { false };
    // Signalled once the frame last shown is drawn; waited on at the next bind.
    GLFence m_shownDrawn;
};

} // namespace vorel
