// The wall clock: seconds since 1970 (UTC), for time stamps that leave the
// process (request signs, order numbers). The run loop's Clock is monotonic
// and has an arbitrary origin, so it cannot serve here. Tests hand a
// ManualWallClock to what they drive.
#pragma once

#include <memory>

namespace vorel {

class WallClock {
public:
    virtual ~WallClock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC, with a fraction. Any thread.
    virtual double secondsSince1970() const = 0;

    // The system's real-time clock.
    static std::unique_ptr<WallClock> createSystem();
};

} // namespace vorel
