// A wall clock that shows what it was last set to.
#pragma once

#include "platform/foundation/WallClock.h"

#include <atomic>

namespace vorel {

class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(double secondsSince1970 = 0)
        : m_now(secondsSince1970)
    {
    }

    double secondsSince1970() const override { return m_now.load(); }
    // Any value, also backwards: a wall clock may be set back. Any thread.
    void set(double secondsSince1970) { m_now.store(secondsSince1970); }

private:
    std::atomic<double> m_now;
};

} // namespace vorel
