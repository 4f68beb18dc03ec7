/*
 * Reads the system's real-time clock as fractional seconds; it follows adjustments of the system
 * time, so a later reading can be smaller.
 */
#include "platform/foundation/WallClock.h"

#include <chrono>

namespace vorel {

namespace {

class SystemWallClock final : public WallClock {
public:
    double secondsSince1970() const override
    {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
};

} // namespace

std::unique_ptr<WallClock> WallClock::createSystem()
{
    return std::make_unique<SystemWallClock>();
}

} // namespace vorel
