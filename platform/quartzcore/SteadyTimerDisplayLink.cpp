// The timer ticks once per refresh and the shared counting in DisplayLink picks
// every n-th one, so a frame interval change needs no new timer. A run loop that
// falls behind skips refreshes rather than firing a burst of late frames.
#include "platform/quartzcore/SteadyTimerDisplayLink.h"

#include <cmath>

namespace vorel {

namespace {

constexpr double defaultRefreshRate = 60;

} // namespace

std::unique_ptr<DisplayLink> DisplayLink::createSteadyTimer(RunLoop& runLoop, double refreshRate)
{
    return std::make_unique<SteadyTimerDisplayLink>(runLoop, refreshRate);
}

SteadyTimerDisplayLink::SteadyTimerDisplayLink(RunLoop& runLoop, double refreshRate)
    : m_runLoop(runLoop)
    , m_refreshPeriod(1 / (std::isfinite(refreshRate) && refreshRate > 0 ? refreshRate : defaultRefreshRate))
{
}

void SteadyTimerDisplayLink::didStart()
{
    if (m_timer)
        return;
    m_timer = m_runLoop.scheduleTimer(m_refreshPeriod, m_refreshPeriod, [this] { refresh(m_runLoop.clock().now()); });
}

void SteadyTimerDisplayLink::didStop()
{
    m_timer = nullptr;
}

} // namespace vorel
