// Steady rather than wall-clock time, so that a clock change on the device never
// makes the game's time run backwards.
#include "rt2/base/Performance.h"

namespace vorel {

void Performance::start()
{
    m_start = std::chrono::steady_clock::now();
    m_started = true;
}

double Performance::elapsedMilliseconds() const
{
    if (!m_started)
        return 0.0;
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1e6;
}

} // namespace vorel
