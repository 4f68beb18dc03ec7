// Arithmetic on {seconds, microseconds} pairs, normalised so that the
// microseconds stay within one second after every operation.
#include "rt2/base/TimeOfDay.h"

#include <sys/time.h>

namespace vorel {

namespace {

constexpr int32_t microsecondsPerSecond = 1000000;

TimeOfDay normalised(int64_t seconds, int64_t microseconds)
{
    // Whole seconds are moved over first, so the remainder lies strictly between minus and plus
    // one million.
    seconds += microseconds / microsecondsPerSecond;
    microseconds %= microsecondsPerSecond;
    // Integer division truncates toward zero, so a negative remainder still has to borrow one
    // second. {5, 100000} minus {3, 900000} arrives as 2 and -800000 and leaves as {1, 200000}.
    if (microseconds < 0) {
        microseconds += microsecondsPerSecond;
        seconds -= 1;
    }
    return { seconds, int32_t(microseconds) };
}

} // namespace

TimeOfDay currentTimeOfDay()
{
    timeval now {};
    gettimeofday(&now, nullptr);
    return { int64_t(now.tv_sec), int32_t(now.tv_usec) };
}

TimeOfDay timevalDifference(TimeOfDay a, TimeOfDay b)
{
    return normalised(a.seconds - b.seconds, int64_t(a.microseconds) - b.microseconds);
}

TimeOfDay timevalSum(TimeOfDay a, TimeOfDay b)
{
    // {1, 700000} plus {2, 600000} arrives as 3 and 1300000 and carries to {4, 300000}.
    return normalised(a.seconds + b.seconds, int64_t(a.microseconds) + b.microseconds);
}

double timevalSeconds(TimeOfDay t)
{
    return double(t.seconds) + double(t.microseconds) * 1e-6;
}

} // namespace vorel
