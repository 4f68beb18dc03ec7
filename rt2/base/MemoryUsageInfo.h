// MemoryUsageInfo: turns the platform's memory warnings into a low-memory state
// that lasts until the process's resident memory falls below 40 % of the
// device's physical memory. The frame loop asks it once per frame.
// REQUIRES: used on the main thread (memory warnings arrive there too).
#pragma once

#include <functional>

namespace vorel {

class MemoryUsageInfo {
public:
    // Where the sizes come from, in MiB. Defaults to the system's.
    struct Probe {
        std::function<double()> totalMemory;
        std::function<double()> usedMemory;
    };

    MemoryUsageInfo();
    explicit MemoryUsageInfo(Probe probe);

    // Connect to the application's memory-warning notification.
    void handleMemoryWarning();
    // The device's physical memory in MiB.
    double getTotalMemorySize() const;
    // The process's resident memory in MiB; 0 when it cannot be read.
    double usedMemory() const;
    // Enters the low state at the first call after a warning; leaves it once
    // resident memory is below 40 % of physical memory. A warning received while
    // low stays pending and keeps the state low from then on.
    bool lowMemory();

    static double systemTotalMemory();
    static double systemResidentMemory();

private:
    Probe m_probe;
    bool m_didReceiveMemoryWarning { false };
    bool m_lowMemory { false };
    double m_totalMemory { 0 };
};

} // namespace vorel
