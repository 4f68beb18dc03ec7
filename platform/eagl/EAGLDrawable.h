// EAGLDrawable: what a context's colour renderbuffer takes its storage from and
// is presented to, the stand-in of the GL view's layer. The screen itself stays
// a framebuffer object with that renderbuffer attached; presenting hands the
// renderbuffer's pixels to the drawable, which shows or keeps them.
//
// A drawable that only keeps frames (nothing shows them) may take them on
// demand: presenting then keeps the frame on the GPU and hands over a reader,
// so that the main thread neither waits for the frame to be drawn nor copies
// it into memory unless someone asks for the pixels.
//
// A drawable with an EGL window surface on the presenting context's display
// takes frames on the GPU too: the context draws the frame into the surface
// and swaps it, and hands over a reader of the frame kept on the GPU, as above.
//
// A drawable may carry a compositor that draws over every frame on the GPU
// (the host's own windows over the game). The copy kept keeps the game's
// frame as it was: the compositor draws over the frame in the window, or,
// for a reader, over a second copy made only when the frame is read, so a
// frame nobody reads costs no drawing.
#pragma once

#include "rt2/base/WeakPtr.h"

#include <EGL/egl.h>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vorel {

struct PresentedFrame {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> pixels; // RGBA, rows from the top down
};

class EAGLDrawable {
public:
    // Reads a presented frame into `frame` (reusing its storage); false, with
    // a logged error, when it cannot.
    using FrameReader = std::function<bool(PresentedFrame& frame)>;

    virtual ~EAGLDrawable() = default;

    // The size in pixels that renderbuffer storage taken from the drawable gets.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Shows one frame: RGBA, 8 bits a channel, rows from the top down,
    // `width` x `height` pixels. False, with a logged error, when it cannot.
    virtual bool presentFrame(std::span<const uint8_t> pixels, int width, int height) = 0;

    // True when the drawable takes frames through presentFrameOnDemand().
    virtual bool presentsOnDemand() const { return false; }
    // Takes one frame whose pixels `reader` gives while it is valid, which is
    // until settlePendingFrame() returns. This default reads at once.
    virtual bool presentFrameOnDemand(FrameReader reader)
    {
        PresentedFrame frame;
        return reader(frame) && presentFrame(frame.pixels, frame.width, frame.height);
    }
    // The reader of the last frame is about to go: a drawable that still holds
    // it reads the frame now.
    virtual void settlePendingFrame() { }
    // True when the drawable shows a frame taken on demand only once the next
    // one comes (or later): its pending frame is then settled before the next
    // frame is copied over it, so that reading a frame overlaps the work of
    // the frame after it instead of waiting for the frame just drawn.
    virtual bool showsFramesLate() const { return false; }

    // The window surface on `display` that the next frame may be drawn into
    // (at width() x height()) and swapped, instead of being handed over; or
    // EGL_NO_SURFACE, the default, for a frame handed over. Asked at every
    // present, so a drawable may take some frames one way and some the other.
    virtual EGLSurface windowSurface(EGLDisplay) { return EGL_NO_SURFACE; }
    // A frame was swapped onto windowSurface(); `reader` gives its pixels
    // while it is valid, which is until settlePendingFrame() returns.
    virtual void didSwapFrame(FrameReader) { }

    // Draws over the frames presented to the drawable, with GL, on the
    // presenting context; it puts back any GL state it changes.
    class FrameCompositor {
    public:
        virtual ~FrameCompositor() = default;
        // At each present of a `width` × `height` frame: brings what it
        // draws up to date; true when it has something to draw.
        virtual bool prepare(int width, int height) = 0;
        // Draws what the last prepare() made ready over the frame in the
        // bound framebuffer, of `width` × `height` pixels, whose viewport is
        // set to them. It may be called more than once for one prepare(),
        // and not at all.
        virtual void draw(int width, int height) = 0;
    };
    // Borrowed: it must outlive its time here. A frame still waiting to be
    // read is read first, with the compositor it was presented under.
    void setCompositor(FrameCompositor* compositor)
    {
        settlePendingFrame();
        m_compositor = compositor;
    }
    FrameCompositor* compositor() const { return m_compositor; }

    // Presents the last frame presented to this drawable once more (its copy
    // on the GPU, not the renderbuffer, which the game may have cleared),
    // composited anew: for when the compositor has something new to show
    // while the frame's maker presents nothing. False when no context has
    // storage tied to the drawable or the present fails.
    bool presentAgain() { return m_presentAgain && m_presentAgain(); }
    // The context that ties storage to the drawable says how to present it
    // again (`owner` names the context); clearing with another owner does nothing.
    void setPresentAgain(const void* owner, std::function<bool()> present)
    {
        m_presentAgainOwner = owner;
        m_presentAgain = std::move(present);
    }
    void clearPresentAgain(const void* owner)
    {
        if (owner != m_presentAgainOwner)
            return;
        m_presentAgainOwner = nullptr;
        m_presentAgain = nullptr;
    }

    // For a context that ties storage to the drawable: it may go first.
    WeakPtr<EAGLDrawable> weakPtr() const { return m_weakFactory.weakPtr(); }

private:
    FrameCompositor* m_compositor { nullptr };
    const void* m_presentAgainOwner { nullptr };
    std::function<bool()> m_presentAgain;
    WeakPtrFactory<EAGLDrawable> m_weakFactory { *this };
};

} // namespace vorel
