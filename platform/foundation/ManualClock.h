// A clock that moves only when told to: tests and the headless host drive
// timers and frame times with it.
#pragma once

#include "platform/foundation/Clock.h"

#include <atomic>

namespace vorel {

class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0)
        : m_now(start)
    {
    }

    double now() const override { return m_now.load(); }
    // Moves the clock forward by `seconds`; negative and NaN values are ignored
    // so that the clock never goes backwards. Any thread.
    void advance(double seconds)
    {
        if (seconds > 0)
            m_now.fetch_add(seconds);
    }

private:
    std::atomic<double> m_now;
};

} // namespace vorel
