// The steady clock behind every run loop that is not handed a clock of its own.
#include "platform/foundation/Clock.h"

#include <chrono>

namespace vorel {

namespace {

class SteadyClock final : public Clock {
public:
    double now() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_origin).count();
    }

private:
    std::chrono::steady_clock::time_point m_origin { std::chrono::steady_clock::now() };
};

} // namespace

std::unique_ptr<Clock> Clock::createSteady()
{
    return std::make_unique<SteadyClock>();
}

} // namespace vorel
