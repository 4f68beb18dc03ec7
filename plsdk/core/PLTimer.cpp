/*
 * Wraps a run-loop timer in a shared object: schedule() replaces the pending run-loop timer, whose
 * callback comes back through a weak reference to fire(), which runs the block. Pausing drops the
 * run-loop timer but leaves the object valid, so resuming can schedule afresh. Invalidation is
 * final.
 */
#include "plsdk/core/PLTimer.h"

#include "plsdk/core/PLSdkContext.h"

namespace vorel {

std::shared_ptr<PLTimer> PLTimer::wy_scheduledTimerWithTimeIntervalRepeatsBlock(
    double interval, bool repeats, Block block)
{
    auto timer = std::make_shared<PLTimer>(PLSdkContext::current().runLoop(), interval, repeats, std::move(block));
    // weak_from_this() needs a shared owner, so scheduling waits until make_shared has returned.
    timer->schedule(interval);
    return timer;
}

PLTimer::PLTimer(RunLoop& runLoop, double interval, bool repeats, Block block)
    : m_runLoop(runLoop)
    , m_interval(interval)
    , m_repeats(repeats)
    , m_block(std::move(block))
{
}

void PLTimer::schedule(double delay)
{
    std::weak_ptr<PLTimer> weak = weak_from_this();
    m_timer = m_runLoop.scheduleTimer(delay, m_repeats ? m_interval : 0, [weak] {
        if (auto timer = weak.lock())
            timer->fire();
    });
}

void PLTimer::fire()
{
    if (!m_valid)
        return;
    auto keep = shared_from_this();
    // A one-shot timer turns invalid before its block runs, so a resume() inside the block does
    // nothing.
    if (!m_repeats) {
        m_valid = false;
        m_timer.reset();
    }
    if (m_block)
        m_block(*this);
}

void PLTimer::pause()
{
    if (m_valid)
        m_timer.reset();
}

void PLTimer::resume()
{
    resumeWithTimeInterval(0);
}

void PLTimer::resumeWithTimeInterval(double interval)
{
    if (m_valid)
        schedule(interval);
}

void PLTimer::invalidate()
{
    m_valid = false;
    m_timer.reset();
}

} // namespace vorel
