// GLContext: one OpenGL ES 2 rendering context of the runtime, with its default
// framebuffer and its own GLStateCache record.
//
// The root context is the screen context (iOSGLContext): its default
// framebuffer has the screen's colour renderbuffer attached and is presented
// once per drawn frame. Every other context is a child made with a parent: it
// shares the parent's textures, buffers and programs through the platform
// share group and renders offscreen into a framebuffer whose colour attachment
// its user supplies. Exactly one GLContext is current at a time; making one
// current switches the platform context and the current state record, and
// issues no GL state.
//
// REQUIRES: main thread only; nothing is locked.
#pragma once

#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/GLHandle.h"
#include "rt2/graphics/GLContextOwner.h"
#include "rt2/graphics/GLStateCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace vorel {

class DrawingBuffer;
struct DrawingBufferProgram;

class GLContext {
public:
    // The mask of context attributes (that of WebGL's context attributes).
    enum Attribute : uint32_t { Alpha = 1, Antialias = 2, Depth = 4, Stencil = 8 };

    // A child of `parent` (a root when null) with `attributes`, made current.
    // Null, with a logged error, when the platform context cannot be made.
    static std::unique_ptr<GLContext> create(GLContext* parent, uint32_t attributes);

    // Deletes the context's GL names with it current; when it was the current
    // context, its parent becomes current (no context for a root).
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Shows the drawn frame; only the screen context has something to show.
    virtual void swapBuffers() { }

    // The current context, or null before the first one exists.
    static GLContext* current();
    // GL contexts alive in the process.
    static size_t liveCount();
    // Makes this context and its state record current. Leaving an offscreen
    // child finishes its GL work first, so that what it drew is complete
    // before another context samples it. Nothing when already current.
    void makeCurrent();
    // Makes this context current without finishing the child left: for a
    // caller holding a fence after what the child drew, which every reader
    // of that drawing waits on.
    void makeCurrentAfterFence();

    GLuint defaultFramebuffer() const { return m_defaultFramebuffer.get(); }
    // The stencil renderbuffer: the screen's packed depth-stencil renderbuffer,
    // or a child's own. The 2D render targets attach it to their framebuffers.
    GLuint createStencilBuffer() const { return m_stencilRenderbuffer; }

    // An offscreen context's buffer size: setSize records it (and marks a
    // resize pending when it changed); resizeBuffers applies a pending
    // viewport and gives the stencil renderbuffer storage of the size given,
    // attached to the bound framebuffer.
    void setSize(int width, int height);
    void resizeBuffers(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isResizePending() const { return m_resizePending; }

    // Re-applies the owner's viewport and scissor box in the form the bound
    // framebuffer needs: mapped to screen pixels with the ScreenMetrics scale
    // and offset when this is the root and its default framebuffer is bound,
    // unchanged otherwise. Without `force`, a box already in that form is not
    // issued again. Nothing without an owner.
    void setScreenViewport(bool force);
    bool isViewportOnScreen() const { return m_viewportOnScreen; }
    bool isScissorOnScreen() const { return m_scissorOnScreen; }
    // For an owner that applies its viewport or scissor itself.
    void setViewportOnScreen(bool onScreen) { m_viewportOnScreen = onScreen; }
    void setScissorOnScreen(bool onScreen) { m_scissorOnScreen = onScreen; }

    // The blitter that copies `texture` (`width` x `height` texels) over the
    // screen at present time, made on the first call with `flipped` (which
    // fixes its orientation); marks the drawing buffer in use for this frame.
    // Owned by the context.
    DrawingBuffer* drawingBuffer(GLuint texture, GLsizei width, GLsizei height, bool flipped);
    // The root's program for every drawing buffer of the tree, made on first use.
    DrawingBufferProgram& drawingBufferProgram();

    // Clears the default framebuffer's whole colour buffer, whatever scissor
    // and colour mask the game left, then gives GL back the state the cache
    // records, so that the game's clear colour, mask, scissor and framebuffer
    // outlive the frame. The screen's storage is not retained across presents.
    void clearScreenColor();

    // For this frame, after drawingBuffer(): the screen shows `shown`, the
    // drawing buffer's texture, as it is (DrawingBuffer::isTheScreenAsIs),
    // instead of the drawing buffer drawn into the default framebuffer. A
    // screen that cannot show a texture draws the drawing buffer after all.
    void showTextureAsIs(EAGLContext::ShownTexture shown) { m_shownTexture = std::move(shown); }
    // The last frame presented was such a texture: the default framebuffer
    // was not drawn into or presented.
    bool wasLastFrameShownAsIs() const { return m_lastFrameShownAsIs; }

    // End of the frame's drawing: with an owner and the drawing buffer in use,
    // blits the drawing buffer (when there is one and no texture is shown as
    // it is) and hands the running draw-call count over to the last frame's.
    // Otherwise nothing.
    void present();

    // The rendering context that draws into the default framebuffer; borrowed,
    // it must clear itself (setOwner(nullptr)) before it goes.
    GLContextOwner* owner() const { return m_owner; }
    void setOwner(GLContextOwner* owner) { m_owner = owner; }
    // Set by drawingBuffer(); the frame loop clears it at the start of a frame.
    bool isDrawingBufferInUse() const { return m_drawingBufferInUse; }
    void setDrawingBufferInUse(bool inUse)
    {
        m_drawingBufferInUse = inUse;
        m_drawnSinceSwap |= inUse;
    }

    int maxTextureSize() const { return m_maxTextureSize; }
    bool hasPackedDepthStencil() const { return m_packedDepthStencil; }
    bool hasFramebufferBlit() const { return m_framebufferBlit; }
    uint32_t attributes() const { return m_attributes; }
    GLContext* parent() const { return m_parent; }
    // The size of the default framebuffer's colour storage where a subclass
    // gives it storage of a known size (the screen); 0 x 0 otherwise.
    int colorStorageWidth() const { return m_colorStorageWidth; }
    int colorStorageHeight() const { return m_colorStorageHeight; }
    EAGLContext& platformContext() const { return *m_platformContext; }
    GLStateCache& stateCache() const { return *m_stateCache; }

protected:
    GLContext(GLContext* parent, uint32_t attributes, std::unique_ptr<EAGLContext> platformContext);

    // What a subclass's constructor adds to the default framebuffer.
    GLRenderbuffer m_depthRenderbuffer; // the screen's packed depth-stencil renderbuffer
    GLuint m_stencilRenderbuffer { 0 }; // not owned: the child's handle or the screen's depth one
    int m_colorStorageWidth { 0 };
    int m_colorStorageHeight { 0 };
    bool m_lastFrameShownAsIs { false };
    // Since the last swapBuffers(), the drawing buffer was handed over
    // (drawingBuffer()) or marked in use: a frame was drawn for the screen.
    bool m_drawnSinceSwap { false };
    // The last swapBuffers() presented such a frame.
    bool m_lastPresentDrawn { false };

    // The texture showTextureAsIs() gave for this frame, handed over once.
    EAGLContext::ShownTexture takeShownTexture() { return std::exchange(m_shownTexture, {}); }
    // Blits the drawing buffer into the default framebuffer, when there is one.
    void drawDrawingBuffer();

private:
    GLContextOwner* m_owner { nullptr };
    bool m_drawingBufferInUse { false };
    int m_maxTextureSize { 0 };
    bool m_packedDepthStencil { false };
    bool m_framebufferBlit { false };
    GLFramebuffer m_defaultFramebuffer;
    GLRenderbuffer m_ownStencilRenderbuffer; // a child's
    std::unique_ptr<EAGLContext> m_platformContext;
    uint32_t m_attributes;
    GLContext* m_parent;
    std::unique_ptr<GLStateCache> m_stateCache;
    std::unique_ptr<DrawingBufferProgram> m_drawingBufferProgram;
    bool m_viewportOnScreen { false };
    bool m_scissorOnScreen { false };
    int m_width { 0 };
    int m_height { 0 };
    bool m_resizePending { false };
    std::unique_ptr<DrawingBuffer> m_drawingBuffer;
    EAGLContext::ShownTexture m_shownTexture;
};

// Puts GL back onto the framebuffer the context's record holds, and the
// viewport and scissor onto the screen, after the frame loop has cleared the
// screen with GL calls of its own. The context is borrowed for the scope.
class DefaultFramebufferScope {
public:
    explicit DefaultFramebufferScope(GLContext& context)
        : m_context(context)
    {
    }
    ~DefaultFramebufferScope();
    DefaultFramebufferScope(const DefaultFramebufferScope&) = delete;
    DefaultFramebufferScope& operator=(const DefaultFramebufferScope&) = delete;

private:
    GLContext& m_context;
};

} // namespace vorel
