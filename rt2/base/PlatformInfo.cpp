// The OS version is read once: it cannot change while the process runs.
#include "rt2/base/PlatformInfo.h"

#include <sys/utsname.h>

namespace vorel {

namespace {

// The leading decimal digits of `part`, saturated at `limit`.
uint32_t leadingNumber(std::string_view part, uint32_t limit)
{
    uint32_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + uint32_t(c - '0');
        // Checking the limit after every digit also prevents overflow: with the largest limit,
        // 65535, the next step reaches at most 655359, far within 32 bits.
        if (value > limit)
            return limit;
    }
    return value;
}

uint32_t readSystemVersionNumber()
{
    utsname name {};
    if (uname(&name) != 0)
        return 0;
    return parseVersionNumber(name.release);
}

} // namespace

uint32_t parseVersionNumber(std::string_view text)
{
    static constexpr uint32_t limits[] = { 0xFF, 0xFF, 0xFFFF };
    static constexpr int shifts[] = { 24, 16, 0 };
    uint32_t number = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = text.find('.');
        // "5.15.167-rc1" gives (5 << 24) + (15 << 16) + 167 = 0x050F00A7; the suffix ends the last
        // number. Saturation keeps each part inside its own bits, so adding never carries into a
        // neighbouring field and versions compare as plain integers.
        number += leadingNumber(text.substr(0, dot), limits[i]) << shifts[i];
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return number;
}

uint32_t systemVersionNumber()
{
    // A failed uname() is cached as 0 too, with no later retry.
    static const uint32_t number = readSystemVersionNumber();
    return number;
}

const char* cpuArchitectureName()
{
#if defined(__aarch64__)
    return "arm64";
#elif defined(__x86_64__)
    return "x86_64";
#elif defined(__arm__)
    return "armv7";
#elif defined(__i386__)
    return "i386";
#else
    return "unknown";
#endif
}

} // namespace vorel
