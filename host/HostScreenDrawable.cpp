// The copy costs one pass over the frame; it lets the host draw into the
// frame without touching the runtime's renderbuffer, which the next frame
// is drawn into.
#include "host/HostScreenDrawable.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <utility>

namespace vorel {

bool HostScreenDrawable::presentFrame(std::span<const uint8_t> pixels, int width, int height)
{
    VOREL_ASSERT_MAIN_THREAD();
    size_t bytes = 0;
    if (width < 1 || height < 1 || __builtin_mul_overflow(size_t(width) * size_t(height), 4, &bytes)
        || pixels.size() < bytes) {
        log(LogLevel::Error, "Window: a %dx%d frame came with %zu bytes", width, height, pixels.size());
        return false;
    }
    m_pendingReader = nullptr;
    m_frame.width = width;
    m_frame.height = height;
    m_frame.pixels.assign(pixels.begin(), pixels.begin() + std::ptrdiff_t(bytes));
    if (m_overlay.draw)
        m_overlay.draw(m_frame.pixels, width, height);
    return m_window.presentFrame(m_frame.pixels, width, height);
}

bool HostScreenDrawable::presentViewsAlone()
{
    VOREL_ASSERT_MAIN_THREAD();
    const int w = width();
    const int h = height();
    if (w < 1 || h < 1)
        return false;
    // Drawn in the kept frame's own storage: this runs every tick while the
    // loading view is up.
    m_pendingReader = nullptr;
    m_frame.width = w;
    m_frame.height = h;
    m_frame.pixels.resize(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < m_frame.pixels.size(); i += 4) {
        m_frame.pixels[i] = m_frame.pixels[i + 1] = m_frame.pixels[i + 2] = 0;
        m_frame.pixels[i + 3] = 255;
    }
    if (m_overlay.draw)
        m_overlay.draw(m_frame.pixels, w, h);
    return m_window.presentFrame(m_frame.pixels, w, h);
}

EGLSurface HostScreenDrawable::windowSurface(EGLDisplay display)
{
    VOREL_ASSERT_MAIN_THREAD();
    return isOverlayShown() ? EGL_NO_SURFACE : m_window.windowSurface(display);
}

void HostScreenDrawable::didSwapFrame(FrameReader reader)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_pendingReader = std::move(reader);
    m_pendingIsUnshown = false;
}

bool HostScreenDrawable::presentFrameOnDemand(FrameReader reader)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_pendingReader = std::move(reader);
    m_pendingIsUnshown = true;
    m_pendingHasWaited = false;
    return true;
}

void HostScreenDrawable::showWaitingFrame()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_pendingReader || !m_pendingIsUnshown)
        return;
    // The tick right after a present may come before the frame is finished.
    if (!std::exchange(m_pendingHasWaited, true))
        return;
    settle();
}

void HostScreenDrawable::settle() const
{
    FrameReader reader = std::exchange(m_pendingReader, nullptr);
    if (!reader)
        return;
    if (!reader(m_frame)) {
        m_frame.width = 0;
        m_frame.height = 0;
        m_frame.pixels.clear();
        return;
    }
    if (!std::exchange(m_pendingIsUnshown, false))
        return;
    if (m_overlay.draw)
        m_overlay.draw(m_frame.pixels, m_frame.width, m_frame.height);
    m_window.presentFrame(m_frame.pixels, m_frame.width, m_frame.height);
}

const PresentedFrame& HostScreenDrawable::lastPresentedFrame() const
{
    VOREL_ASSERT_MAIN_THREAD();
    settle();
    return m_frame;
}

} // namespace vorel
