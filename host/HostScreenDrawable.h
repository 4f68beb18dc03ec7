// HostScreenDrawable: the drawable the runtime's GL view presents to while
// the host shows a window. Each frame is copied into the host's own buffer
// and the copy is handed to the window: the buffer is the one place where the
// host draws over the game's frames before they are seen, and it stays the
// last presented frame (the screenshot).
// REQUIRES: main thread only. The window drawable outlives this one.
#pragma once

#include "platform/eagl/EAGLDrawable.h"
#include "platform/eagl/HeadlessDrawable.h"

#include <functional>

namespace vorel {

class HostScreenDrawable final : public EAGLDrawable {
public:
    // Draws over a frame: RGBA pixels, rows top-down, `width` x `height`.
    using Overlay = std::function<void(std::span<uint8_t> rgba, int width, int height)>;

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

    // Shows the views alone (the overlay over black, at the window's size),
    // as a window does while the game has presented nothing; false when the
    // window has no size or cannot show it.
    bool presentViewsAlone();

    // Drawn over every frame from the next one on; null: nothing.
    void setOverlay(Overlay overlay) { m_overlay = std::move(overlay); }

    // The last frame presented, with the overlay; empty (0 x 0) before the first.
    const PresentedFrame& lastPresentedFrame() const { return m_frame; }

private:
    EAGLDrawable& m_window;
    Overlay m_overlay;
    PresentedFrame m_frame;
};

} // namespace vorel
