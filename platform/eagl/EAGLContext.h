// EAGLContext: one OpenGL ES 2 rendering context. Contexts made with the same
// share group share their GL objects. Each thread has its own current context,
// set with setCurrentContext(); a context needs no surface, it draws into
// framebuffer objects (see OffscreenFramebuffer). The screen is such a
// framebuffer too: its colour renderbuffer takes storage from a drawable (the
// layer) and is presented to it.
#pragma once

#include "platform/eagl/EAGLDrawable.h"
#include "platform/eagl/EAGLSharegroup.h"
#include "platform/eagl/GLFence.h"
#include "platform/eagl/GLHandle.h"
#include "platform/eagl/SwappedFrameStorage.h"
#include "rt2/base/WeakPtr.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <memory>
#include <utility>
#include <vector>

namespace vorel {

enum class EAGLRenderingAPI { OpenGLES2 = 2 };

class EAGLContext {
public:
    // A new context in `sharegroup`, or in a new group when it is null. Null,
    // with a logged error, when EGL cannot make one. Any thread.
    static std::unique_ptr<EAGLContext> create(
        EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup = nullptr);

    // A context that is current on the calling thread stops being current.
    // REQUIRES: not current on another thread.
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI api() const { return m_api; }
    const std::shared_ptr<EAGLSharegroup>& sharegroup() const { return m_sharegroup; }
    EGLContext handle() const { return m_context; }

    // Makes `context` current on the calling thread, or no context when it is
    // null. False, with a logged error and the current context unchanged, when
    // EGL refuses. Making the current context current again does nothing.
    static bool setCurrentContext(EAGLContext* context);
    // The calling thread's current context, or null. The pointer is valid while
    // that context lives.
    static EAGLContext* currentContext();

    // Gives the renderbuffer bound to `target` (GL_RENDERBUFFER) RGBA8 storage
    // of the drawable's size and ties it to the drawable, which
    // presentRenderbuffer() then shows; a null drawable unties it. False, with
    // a logged error, for another target, no bound renderbuffer, a size outside
    // [1, GL_MAX_RENDERBUFFER_SIZE] or a context without GL_OES_rgb8_rgba8.
    // The drawable is borrowed; one destroyed before the tie ends leaves the
    // renderbuffer tied to nothing, and its presents fail (logged) until new
    // storage. Leaves the GL bindings as it found them.
    // REQUIRES: this context is current on the calling thread.
    bool renderbufferStorageFromDrawable(GLenum target, EAGLDrawable* drawable);
    // Shows the content of the renderbuffer bound to `target` on the drawable
    // it is tied to. False, with a logged error, when nothing is bound, the
    // renderbuffer is tied to no drawable or the drawable refuses the frame.
    // Storage is not retained: after a present the renderbuffer's content is
    // undefined (where EGL images of textures exist, the storage is two
    // textures that swap at each present, and it is the frame before last).
    // A drawable that presents on demand gets the frame, kept on the GPU,
    // and a reader of it, valid while the tie lasts: untying, new storage and the
    // context's end settle the frame first; so does the next present for a
    // drawable that shows frames late. A drawable that offers a window
    // surface on this context's display gets the frame drawn into it (scaled
    // to the drawable's size) and swapped, and a reader as above; this needs
    // OpenGL ES 3's framebuffer blit, and without it the frame is handed over
    // as pixels. Leaves the GL bindings, viewport and scissor as it found
    // them; allocates nothing once the first frame of a size is presented.
    // REQUIRES: this context is current on the calling thread.
    bool presentRenderbuffer(GLenum target);

    // A texture presented in place of a renderbuffer's content.
    struct ShownTexture {
        GLuint texture { 0 };
        // Row 0 is the top of the image (a 2D canvas draws so); false for
        // GL's own order.
        bool topDown { false };
        // Held while the texture is the drawable's frame: until the next
        // present to the renderbuffer, new storage or the context's end.
        // It keeps the texture alive, and its owner must not draw into the
        // texture while the context holds it.
        std::shared_ptr<const void> keepAlive;
        // When set, signalled once the texture is drawn: it was drawn in
        // another context of the share group, which was left unfinished.
        // The context waits on it before it first reads the texture.
        GLFence drawn;
    };
    // Presents `shown`, a texture of the renderbuffer's size in this
    // context's share group, as presentRenderbuffer() presents the
    // renderbuffer's content, but without drawing it into the renderbuffer
    // first: the texture itself is the frame kept, read and shown, and the
    // context takes `shown`. The renderbuffer's content is left as it was.
    // False, with `shown` left to the caller and nothing presented, where
    // frames cannot be blitted (no OpenGL ES 3 framebuffer blit), and for
    // what presentRenderbuffer() refuses.
    // REQUIRES: this context is current on the calling thread.
    bool presentTexture(GLenum target, ShownTexture& shown);
    // Presents the last frame presented through the renderbuffer bound to
    // `target` once more, as EAGLDrawable::presentAgain() does: the frame
    // kept (or the texture shown), not the renderbuffer; before any frame,
    // the renderbuffer's. False, logged, as presentRenderbuffer().
    // REQUIRES: this context is current on the calling thread.
    bool presentFrontFrame(GLenum target);

private:
    EAGLContext(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup, EGLContext context)
        : m_api(api)
        , m_sharegroup(std::move(sharegroup))
        , m_context(context)
    {
    }

    // A renderbuffer with drawable storage, what it presents through and to.
    struct DrawableTie {
        GLuint renderbuffer { 0 };
        // Null once the drawable is gone. tieOfBound() gives only ties whose
        // drawable lives, so a present and the reader it hands over use it
        // as it is.
        WeakPtr<EAGLDrawable> drawable;
        GLFramebuffer source; // the renderbuffer attached, to read and copy from
        // Where the display can share textures with the renderbuffer: its
        // storage, swapped at each present; the front frame is then one of
        // its textures and the two members below stay empty.
        std::unique_ptr<SwappedFrameStorage> swapped;
        GLTexture frontFrame; // the last frame presented, as the game drew it
        GLFramebuffer frontTarget; // frontFrame attached, to copy from
        // The front frame while a texture presented in the renderbuffer's
        // place is (presentTexture), attached to shownTarget.
        ShownTexture shown;
        GLFramebuffer shownTarget;
        GLuint shownTargetTexture { 0 };
        int frontWidth { 0 };
        int frontHeight { 0 };
        // A copy of the front frame with the drawable's compositor's drawing
        // over it, made when it is read (or shown scaled).
        GLTexture composedFrame;
        GLFramebuffer composedTarget;
        int composedWidth { 0 };
        int composedHeight { 0 };
        // The compositor has something to draw over the front frame.
        bool composites { false };
        // composedFrame holds the front frame's composition.
        bool composed { false };
    };

    // The renderbuffer bound to `target` and its tie, with the
    // renderbuffer's size; null (logged) when there is none.
    DrawableTie* tieOfBound(const char* operation, GLenum target, int& width, int& height);
    // Presents the front frame that makeFrontFrame() makes of the
    // renderbuffer or of `shown`.
    bool present(DrawableTie& tie, int width, int height, ShownTexture* shown);
    // Makes `shown` the front frame when given; else the renderbuffer's
    // frame: by swapping storage, or by a copy.
    void makeFrontFrame(DrawableTie& tie, int width, int height, ShownTexture* shown);
    static bool hasFrontFrame(const DrawableTie& tie)
    {
        if (tie.shown.texture)
            return true;
        return tie.swapped ? tie.swapped->frontTarget() != 0 : bool(tie.frontFrame);
    }
    static void setShownTexture(DrawableTie& tie, ShownTexture shown);
    static bool frontIsTopDown(const DrawableTie& tie) { return tie.shown.texture && tie.shown.topDown; }
    // Asks the drawable's compositor whether it draws over the new front frame.
    void prepareComposition(DrawableTie& tie);
    // The front frame's framebuffer, made on first use.
    GLuint frontFrameTarget(DrawableTie& tie);
    // The framebuffer of the front frame as shown: its composition, made now
    // if it is not yet, or the front frame itself.
    GLuint shownFrameTarget(DrawableTie& tie);
    // Whether frames can be blitted to a window surface; looked up once.
    bool canBlitFramebuffer();
    // False, with a logged error, when the surface cannot be made current
    // (nothing was drawn then) or the swap fails.
    bool presentOnWindowSurface(DrawableTie& tie, EGLSurface surface, int width, int height);
    bool readFrontFrame(GLuint renderbuffer, PresentedFrame& frame);
    // EAGLDrawable::presentAgain() of a tied drawable: presents `renderbuffer`
    // with this context current, putting back the current context and binding.
    bool presentAgain(GLuint renderbuffer);
    // Drops a tie's hold on its drawable (its pending frame settled first).
    void releaseTie(DrawableTie& tie);
    // Settles each tied drawable's pending frame and drops the ties.
    // REQUIRES: this context is current.
    void untieAll();

    EAGLRenderingAPI m_api;
    std::shared_ptr<EAGLSharegroup> m_sharegroup;
    EGLContext m_context;
    std::vector<DrawableTie> m_ties;
    enum class BlitSupport { Unknown, Present, Absent };
    BlitSupport m_blitSupport { BlitSupport::Unknown };
    // Frames read for drawables that show every frame; kept between frames.
    std::vector<uint8_t> m_presentPixels;
};

} // namespace vorel
