// The frame is copied, not referenced: the renderbuffer it came from is drawn
// over by the next frame.
#include "platform/eagl/HeadlessDrawable.h"

namespace vorel {

bool HeadlessDrawable::presentFrame(std::span<const uint8_t> pixels, int width, int height)
{
    m_lastFrame.width = width;
    m_lastFrame.height = height;
    m_lastFrame.pixels.assign(pixels.begin(), pixels.end());
    ++m_presentedFrameCount;
    return true;
}

} // namespace vorel
