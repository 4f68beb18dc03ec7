// A frame given as pixels is copied, not referenced: the renderbuffer it came
// from is drawn over by the next frame. A frame given as a reader stays on the
// GPU until it is asked for or its reader is about to go.
#include "platform/eagl/HeadlessDrawable.h"

#include "rt2/base/MainThread.h"

#include <utility>

namespace vorel {

bool HeadlessDrawable::presentFrame(std::span<const uint8_t> pixels, int width, int height)
{
    m_pendingReader = nullptr;
    m_lastFrame.width = width;
    m_lastFrame.height = height;
    m_lastFrame.pixels.assign(pixels.begin(), pixels.end());
    ++m_presentedFrameCount;
    return true;
}

bool HeadlessDrawable::presentFrameOnDemand(FrameReader reader)
{
    m_pendingReader = std::move(reader);
    ++m_presentedFrameCount;
    return true;
}

void HeadlessDrawable::settlePendingFrame()
{
    (void)lastPresentedFrame();
}

const PresentedFrame& HeadlessDrawable::lastPresentedFrame() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (FrameReader reader = std::exchange(m_pendingReader, nullptr); reader && !reader(m_lastFrame)) {
        m_lastFrame.width = 0;
        m_lastFrame.height = 0;
        m_lastFrame.pixels.clear();
    }
    return m_lastFrame;
}

} // namespace vorel
