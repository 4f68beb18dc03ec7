// The refresh counting every kind of link shares; the kinds only decide where
// refreshes come from.
#include "platform/quartzcore/DisplayLink.h"

#include <algorithm>

namespace vorel {

void DisplayLink::start(Callback onFrame)
{
    m_callback = std::move(onFrame);
    m_refreshesSinceFrame = 0;
    if (m_callback)
        didStart();
    else
        didStop();
}

void DisplayLink::stop()
{
    if (!m_callback)
        return;
    m_callback = nullptr;
    didStop();
}

void DisplayLink::setFrameInterval(int refreshes)
{
    refreshes = std::max(refreshes, 1);
    if (refreshes == m_frameInterval)
        return;
    m_frameInterval = refreshes;
    m_refreshesSinceFrame = 0;
}

void DisplayLink::refresh(double timestamp)
{
    if (!m_callback || ++m_refreshesSinceFrame < m_frameInterval)
        return;
    m_refreshesSinceFrame = 0;
    // A copy, because the callback may replace or clear m_callback.
    Callback callback = m_callback;
    callback(timestamp);
}

} // namespace vorel
