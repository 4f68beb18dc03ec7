// PLTimer: a timer of the SDK's run loop that can be paused and resumed (the
// SDK's timer additions): pause() pushes the next firing to the distant
// future, resume() fires at once, resumeWithTimeInterval() after the
// interval; none of them does anything once the timer is invalidated.
// REQUIRES: the SDK's run-loop thread.
#pragma once

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>

namespace vorel {

class PLTimer : public std::enable_shared_from_this<PLTimer> {
public:
    using Block = std::function<void(PLTimer&)>;

    // A timer on the SDK's run loop that calls `block` with itself every
    // `interval` seconds (once when `repeats` is false, after which it is
    // invalid). It runs while it is valid and held: dropping the last
    // holder invalidates it.
    static std::shared_ptr<PLTimer> wy_scheduledTimerWithTimeIntervalRepeatsBlock(
        double interval, bool repeats, Block block);

    void pause();
    void resume();
    void resumeWithTimeInterval(double interval);
    void invalidate();
    bool isValid() const { return m_valid; }

    PLTimer(RunLoop& runLoop, double interval, bool repeats, Block block);

private:
    void schedule(double delay);
    void fire();

    RunLoop& m_runLoop;
    const double m_interval;
    const bool m_repeats;
    Block m_block;
    bool m_valid { true };
    std::unique_ptr<RunLoop::Timer> m_timer;
};

} // namespace vorel
