// Frame rate over whole seconds: intervals between frames are summed until they
// reach one second, then the count over that time becomes the new value.
#include "rt2/base/FpsCounter.h"

namespace vorel {

void FpsCounter::reset()
{
    m_frames = 0;
    m_last = { -1, 0 };
    m_accumulated = { 0, 0 };
}

bool FpsCounter::tick()
{
    return tickAt(currentTimeOfDay());
}

bool FpsCounter::tickAt(TimeOfDay now)
{
    if (m_last.seconds < 0) {
        m_last = now;
        return false;
    }
    ++m_frames;
    m_lastInterval = timevalDifference(now, m_last);
    m_accumulated = timevalSum(m_accumulated, m_lastInterval);
    m_last = now;
    if (m_accumulated.seconds < 1)
        return false;
    const int32_t old = getRoundedFps();
    m_fps = float(m_frames / (double(m_accumulated.microseconds) * 1e-6 + double(m_accumulated.seconds)));
    m_frames = 0;
    m_accumulated = { 0, 0 };
    return getRoundedFps() != old;
}

int32_t FpsCounter::getRoundedFps() const
{
    return int32_t(m_fps + 0.5f);
}

} // namespace vorel
