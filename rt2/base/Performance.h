// Performance: a steady-clock stopwatch; its milliseconds are what the game's
// "onTick" receives. Not thread-safe; used on the main thread.
#pragma once

#include <chrono>

namespace vorel {

class Performance {
public:
    void start();
    // Milliseconds since start(), with sub-millisecond precision; 0 before start().
    double elapsedMilliseconds() const;

private:
    std::chrono::steady_clock::time_point m_start;
    bool m_started { false };
};

} // namespace vorel
