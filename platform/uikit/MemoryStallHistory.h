// MemoryStallHistory: samples of the kernel's "full" memory stall total
// (microseconds all running tasks spent stalled on memory, from
// /proc/pressure/memory), kept for as long as one window needs them, so that
// the growth over the last window can be told at any moment.
// REQUIRES: not thread-safe; its owner serialises the calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

namespace vorel {

class MemoryStallHistory {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit MemoryStallHistory(std::chrono::microseconds window)
        : m_window(window)
    {
    }

    // How far `total`, read at `now`, lies above the newest sample taken at
    // least a window before `now`: the growth over the last window, reaching
    // back at most one sampling period further. Without a sample that old,
    // from the oldest one (the history starts with its owner, and nothing
    // before it counts); zero without samples, or where the total went down.
    std::chrono::microseconds growthUntil(TimePoint now, uint64_t total) const;

    // Keeps `total`, read at `now`, and forgets the samples no later call can
    // need. REQUIRES: `now` is not before the last sample's time.
    void record(TimePoint now, uint64_t total);

private:
    struct Sample {
        TimePoint time;
        uint64_t total;
    };

    std::chrono::microseconds m_window;
    std::deque<Sample> m_samples; // oldest first
};

} // namespace vorel
