// RunLoop: the loop of the host's main thread. It runs blocks queued from any
// thread (the main dispatch queue lands here) and timers (the display link and
// delayed work), and later window events. The thread that calls a run function
// is the run loop's thread for that call; the main run loop is run by the
// host's main thread only.
//
// Tests drive a loop with runOnce(), runUntilIdle() or runUntil() and hand it a
// ManualClock, so that no test depends on timing.
#pragma once

#include "platform/foundation/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vorel {

class RunLoop {
public:
    class Timer;

    // A loop on the steady clock.
    RunLoop();
    // A loop whose timers read `clock`. `clock` is borrowed and must outlive the loop.
    explicit RunLoop(const Clock& clock);
    // Releases the blocks not run and the timers' callbacks, and so what they
    // own; they may invalidate timers or queue blocks as they go.
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process's main run loop, made on first use and kept for the life of
    // the process. Any thread may post to it; only the main thread runs it.
    static RunLoop& main();

    const Clock& clock() const { return m_clock; }

    // Queues `block` to run on the loop's thread after every block queued
    // before it. Any thread.
    void perform(std::function<void()> block);

    // Fires `callback` on the loop's thread `delay` seconds from now by the
    // loop's clock, then every `interval` seconds when `interval` > 0. A
    // repeating timer that falls behind fires once and skips the missed
    // firings, keeping its phase. The timer stops when the returned object is
    // invalidated or destroyed, or when the loop goes. The loop releases
    // `callback` (which may own the returned object) once the timer has
    // stopped and is not firing: a one-shot timer after its firing. Any thread.
    [[nodiscard]] std::unique_ptr<Timer> scheduleTimer(double delay, double interval, std::function<void()> callback);

    // One iteration, never waiting: runs the blocks that were queued when it
    // began, in order, then the timers that were due when it began, earliest
    // first. Blocks queued meanwhile wait for the next iteration. Returns
    // whether anything ran.
    bool runOnce();
    // Iterates until an iteration finds nothing to run. Timers that are not due
    // yet are not waited for.
    void runUntilIdle();
    // Iterates, sleeping while there is nothing to run, until `condition` holds
    // (checked before each iteration) or `timeout` real seconds have passed.
    // Returns whether `condition` held.
    bool runUntil(const std::function<bool()>& condition, double timeout);
    // Iterates, sleeping while there is nothing to run, until stop() is called.
    void run();
    // Makes run() return after its current iteration; a stop() before run()
    // makes the next run() return at once. Any thread.
    void stop();

private:
    struct TimerState;

    void waitForWork(double maximumSeconds);
    void cancelTimer(uint64_t id);

    std::unique_ptr<Clock> m_ownClock;
    const Clock& m_clock;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<std::function<void()>> m_blocks;
    std::map<uint64_t, std::shared_ptr<TimerState>> m_timers;
    // Storage that runOnce() lends itself between passes, so that a pass
    // allocates nothing once the lists have grown (a nested pass, from a
    // block that runs the loop, finds them lent out and makes its own).
    std::vector<std::function<void()>> m_spareBlocks;
    std::vector<std::shared_ptr<TimerState>> m_spareDue;
    uint64_t m_lastTimerId { 0 };
    bool m_stopRequested { false };
};

// A scheduled timer of a RunLoop; destroying it invalidates it.
class RunLoop::Timer {
public:
    ~Timer() { invalidate(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // No firing starts after this returns; a firing already running on the
    // loop's thread finishes. Also safe from within the timer's own callback.
    void invalidate();

private:
    friend class RunLoop;
    Timer(RunLoop& runLoop, uint64_t id, std::weak_ptr<TimerState> state)
        : m_runLoop(&runLoop)
        , m_id(id)
        , m_state(std::move(state))
    {
    }

    RunLoop* m_runLoop;
    uint64_t m_id;
    // Expires when the loop lets go of the timer (it fired once, was
    // cancelled, or the loop went), after which the loop is not touched.
    std::weak_ptr<TimerState> m_state;
};

} // namespace vorel
