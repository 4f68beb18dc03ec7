// HostScreenDrawable: the drawable the runtime's GL view presents to while
// the host shows a window. While the host draws nothing over the game, frames
// go to the window's surface on the GPU and are read only when someone asks
// for the last one (the screenshot). Otherwise (the views' overlay shows
// something, or the presenting context is not on the window's display) a
// frame is taken on demand and read one frame late, when the next frame is
// presented or the host's next tick but one comes, so that the read overlaps
// the next frame's work; the frame read is drawn over, kept as the last
// presented frame and handed to the window as pixels.
// REQUIRES: main thread only. The window drawable outlives this one.
#pragma once

#include "platform/eagl/EAGLDrawable.h"

#include <functional>

namespace vorel {

class HostScreenDrawable final : public EAGLDrawable {
public:
    // What the host draws over the game's frames.
    struct Overlay {
        // Whether draw() would change any pixel now.
        std::function<bool()> isShown;
        // Draws over a frame: RGBA pixels, rows top-down, `width` x `height`.
        std::function<void(std::span<uint8_t> rgba, int width, int height)> draw;
    };

    explicit HostScreenDrawable(EAGLDrawable& window)
        : m_window(window)
    {
    }

    int width() const override { return m_window.width(); }
    int height() const override { return m_window.height(); }
    // Keeps the frame, then shows it in the window. False, with a logged
    // error, when the pixels are fewer than the size says (nothing is kept)
    // or when the window cannot show the frame (it is kept).
    bool presentFrame(std::span<const uint8_t> pixels, int width, int height) override;
    // The window's surface while the overlay shows nothing; else none, so
    // that the frame comes on demand, to draw over.
    EGLSurface windowSurface(EGLDisplay display) override;
    void didSwapFrame(FrameReader reader) override;
    bool presentsOnDemand() const override { return true; }
    bool showsFramesLate() const override { return true; }
    // Keeps the frame's reader; the frame is shown when it is settled.
    bool presentFrameOnDemand(FrameReader reader) override;
    void settlePendingFrame() override { settle(); }
    // Called once a host tick: a frame taken on demand that has waited a
    // whole tick without a newer one coming is shown now (a game that stops
    // drawing keeps its last frame in the window).
    void showWaitingFrame();

    // Shows the views alone (the overlay over black, at the window's size),
    // as a window does while the game has presented nothing; false when the
    // window has no size or cannot show it.
    bool presentViewsAlone();

    // Drawn over every frame from the next one on; empty: nothing.
    void setOverlay(Overlay overlay) { m_overlay = std::move(overlay); }

    // The last frame presented, with the overlay; empty (0 x 0) before the
    // first, or when a frame swapped on the GPU could not be read.
    const PresentedFrame& lastPresentedFrame() const;

private:
    bool isOverlayShown() const { return m_overlay.draw && m_overlay.isShown && m_overlay.isShown(); }
    // Reads the pending frame, if any, into m_frame, and shows it when it was
    // taken on demand.
    void settle() const;

    EAGLDrawable& m_window;
    Overlay m_overlay;
    // Read on demand, so filled from the const accessor.
    mutable PresentedFrame m_frame;
    mutable FrameReader m_pendingReader;
    // The pending frame is not in the window yet (it was taken on demand).
    mutable bool m_pendingIsUnshown { false };
    // A host tick has passed since the pending frame came.
    bool m_pendingHasWaited { false };
};

} // namespace vorel
