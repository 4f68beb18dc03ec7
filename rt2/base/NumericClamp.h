// Converting a floating-point value that does not fit an integer type (or NaN)
// is undefined behaviour in C++. Every such conversion of a value that comes
// from scripts, the platform or arithmetic on them goes through here.
#pragma once

#include <concepts>
#include <limits>

namespace vorel {

// `value` truncated toward zero and saturated to Int's range; NaN gives 0.
template <std::integral Int> constexpr Int clampToInteger(double value)
{
    if (value != value) // NaN
        return 0;
    // Both bounds are exact in double: min is a power of two (or 0), and max + 1 is one.
    constexpr double lowest = double(std::numeric_limits<Int>::min());
    constexpr double pastHighest = (double(std::numeric_limits<Int>::max() / 2 + 1)) * 2.0;
    if (value <= lowest)
        return std::numeric_limits<Int>::min();
    if (value >= pastHighest)
        return std::numeric_limits<Int>::max();
    return Int(value);
}

} // namespace vorel
