// The time source of a run loop: monotonic seconds from an arbitrary origin.
// Tests hand a ManualClock to the run loop so that timers fire when the test
// says, never because real time passed.
#pragma once

#include <memory>

namespace vorel {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock's origin; never goes backwards. Any thread.
    virtual double now() const = 0;

    // The process's steady (monotonic) clock.
    static std::unique_ptr<Clock> createSteady();
};

} // namespace vorel
