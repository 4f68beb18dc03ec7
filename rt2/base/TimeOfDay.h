// A time of day as seconds and microseconds (the shape of `struct timeval`),
// with the signed difference and the sum that the frame statistics use.
#pragma once

#include <cstdint>

namespace vorel {

struct TimeOfDay {
    int64_t seconds { 0 };
    int32_t microseconds { 0 }; // 0 to 999,999 for the values produced here
};

// The wall clock now. May be called from any thread.
TimeOfDay currentTimeOfDay();
// a - b, borrowing microseconds from the seconds.
TimeOfDay timevalDifference(TimeOfDay a, TimeOfDay b);
// a + b, carrying microseconds into the seconds.
TimeOfDay timevalSum(TimeOfDay a, TimeOfDay b);
// seconds + microseconds x 1e-6.
double timevalSeconds(TimeOfDay t);

} // namespace vorel
