// The process's peak resident memory (the kernel's high-water mark), for
// tests and benchmarks that bound what an operation adds at its peak. Linux
// only: the mark is read from /proc/self/status and reset through
// /proc/self/clear_refs.
#pragma once

#include <cstddef>
#include <fstream>
#include <malloc.h>
#include <string>

namespace vorel::test {

// Whether the peak tells what the code itself holds: under AddressSanitizer
// every block has guard zones and freed blocks wait in a quarantine before
// reuse, so the peak is mostly the sanitizer allocator's.
#ifdef VOREL_SANITIZE
constexpr bool peakIsTheCodes = false;
#else
constexpr bool peakIsTheCodes = true;
#endif

// The peak resident bytes since the last reset; 0 when it cannot be read.
inline size_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return size_t(std::stoull(line.substr(6))) * 1024;
    }
    return 0;
}

// Starts a new peak from what is resident now, freed heap memory handed back
// first (else an operation reusing an earlier one's freed memory would show
// nothing). False when the mark cannot be reset here.
inline bool resetPeakResidentBytes()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

} // namespace vorel::test
