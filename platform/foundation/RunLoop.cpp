// One mutex guards the queued blocks and the timer table; blocks and timer
// callbacks always run with it released, so that they may post, schedule and
// invalidate freely. Waiting uses the real clock for time-outs but the loop's
// clock for timer due dates, so a loop on a ManualClock simply finds nothing due
// until the test advances the clock.
#include "platform/foundation/RunLoop.h"

#include "rt2/base/MainThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace vorel {

struct RunLoop::TimerState {
    uint64_t id;
    double fireTime;
    double interval;
    std::function<void()> callback;
    std::atomic<bool> cancelled { false };
};

namespace {

// Longest single sleep; run() simply sleeps again.
constexpr double longestWait = 3600;

double clampSeconds(double seconds)
{
    if (!(seconds > 0))
        return 0; // also NaN
    return std::min(seconds, longestWait);
}

} // namespace

RunLoop::RunLoop()
    : m_ownClock(Clock::createSteady())
    , m_clock(*m_ownClock)
{
}

RunLoop::RunLoop(const Clock& clock)
    : m_clock(clock)
{
}

RunLoop::~RunLoop()
{
    // What the blocks and timers own goes now, with the loop still whole:
    // their destructors may invalidate a timer or queue a block (which is
    // dropped in turn).
    while (true) {
        std::vector<std::function<void()>> blocks;
        std::map<uint64_t, std::shared_ptr<TimerState>> timers;
        {
            std::lock_guard guard(m_lock);
            blocks.swap(m_blocks);
            timers.swap(m_timers);
        }
        if (blocks.empty() && timers.empty())
            return;
    }
}

RunLoop& RunLoop::main()
{
    // Never destroyed: what its timers and blocks still hold at exit (views,
    // fonts) may need statics that other translation units have already torn
    // down, so it goes with the process.
    static RunLoop& mainLoop = *new RunLoop;
    return mainLoop;
}

void RunLoop::perform(std::function<void()> block)
{
    {
        std::lock_guard guard(m_lock);
        m_blocks.push_back(std::move(block));
    }
    m_wake.notify_all();
}

std::unique_ptr<RunLoop::Timer> RunLoop::scheduleTimer(double delay, double interval, std::function<void()> callback)
{
    auto state = std::make_shared<TimerState>();
    state->fireTime = m_clock.now() + clampSeconds(delay);
    state->interval = std::isfinite(interval) && interval > 0 ? interval : 0;
    state->callback = std::move(callback);
    std::weak_ptr<TimerState> handle = state;
    uint64_t id;
    {
        std::lock_guard guard(m_lock);
        id = ++m_lastTimerId;
        state->id = id;
        m_timers.emplace(id, std::move(state));
    }
    m_wake.notify_all();
    return std::unique_ptr<Timer>(new Timer(*this, id, std::move(handle)));
}

void RunLoop::cancelTimer(uint64_t id)
{
    // The callback may own the timer's handle: it is released after the lock.
    std::shared_ptr<TimerState> cancelled;
    std::lock_guard guard(m_lock);
    auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    cancelled = std::move(found->second);
    m_timers.erase(found);
}

void RunLoop::Timer::invalidate()
{
    RunLoop* runLoop = std::exchange(m_runLoop, nullptr);
    // A one-shot timer already taken for the running pass is only marked.
    const std::shared_ptr<TimerState> state = m_state.lock();
    if (!runLoop || !state)
        return;
    state->cancelled = true;
    runLoop->cancelTimer(m_id);
    // `state` may hold the last reference to a callback that owns this timer:
    // nothing of this object is used past here.
}

bool RunLoop::runOnce()
{
    // Only the main thread runs the main loop.
    if (this == &main())
        VOREL_ASSERT_MAIN_THREAD();
    std::vector<std::function<void()>> blocks;
    std::vector<std::shared_ptr<TimerState>> due;
    {
        std::lock_guard guard(m_lock);
        blocks.swap(m_spareBlocks);
        due.swap(m_spareDue);
        blocks.swap(m_blocks);
        const double now = m_clock.now();
        for (auto& entry : m_timers) {
            if (entry.second->fireTime <= now)
                due.push_back(entry.second);
        }
        std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
            return a->fireTime != b->fireTime ? a->fireTime < b->fireTime : a->id < b->id;
        });
        for (auto& timer : due) {
            if (!timer->interval) {
                m_timers.erase(timer->id);
                continue;
            }
            // Skip the firings that were missed, keeping the timer's phase.
            double missed = std::floor((now - timer->fireTime) / timer->interval) + 1;
            timer->fireTime += missed * timer->interval;
            if (timer->fireTime <= now)
                timer->fireTime += timer->interval;
        }
    }
    for (auto& block : blocks)
        block();
    for (auto& timer : due) {
        if (!timer->cancelled)
            timer->callback();
    }
    const bool ran = !blocks.empty() || !due.empty();
    blocks.clear();
    due.clear();
    std::lock_guard guard(m_lock);
    if (blocks.capacity() > m_spareBlocks.capacity())
        m_spareBlocks.swap(blocks);
    if (due.capacity() > m_spareDue.capacity())
        m_spareDue.swap(due);
    return ran;
}

void RunLoop::runUntilIdle()
{
    while (runOnce()) { }
}

void RunLoop::waitForWork(double maximumSeconds)
{
    std::unique_lock guard(m_lock);
    if (!m_blocks.empty() || m_stopRequested)
        return;
    double wait = maximumSeconds;
    const double now = m_clock.now();
    for (auto& entry : m_timers)
        wait = std::min(wait, entry.second->fireTime - now);
    if (wait <= 0)
        return;
    // A spurious or early wake only costs one empty iteration.
    m_wake.wait_for(guard, std::chrono::duration<double>(wait));
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeout)
{
    using namespace std::chrono;
    const auto deadline
        = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(clampSeconds(timeout)));
    while (true) {
        if (condition())
            return true;
        if (runOnce())
            continue;
        const double remaining = duration<double>(deadline - steady_clock::now()).count();
        if (remaining <= 0)
            return condition();
        waitForWork(remaining);
    }
}

void RunLoop::run()
{
    while (true) {
        {
            std::lock_guard guard(m_lock);
            if (m_stopRequested) {
                m_stopRequested = false;
                return;
            }
        }
        if (!runOnce())
            waitForWork(longestWait);
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard guard(m_lock);
        m_stopRequested = true;
    }
    m_wake.notify_all();
}

} // namespace vorel
