// ReachabilityMonitor: where the reachability flags of the default route come
// from. The interface monitor reads the machine's network interfaces; the
// manual one is set by tests.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vorel {

class RunLoop;

class ReachabilityMonitor {
public:
    using ChangeCallback = std::function<void(uint32_t flags)>;

    virtual ~ReachabilityMonitor() = default;

    // The flags now; nullopt when they cannot be read.
    virtual std::optional<uint32_t> currentFlags() = 0;
    // Calls `onChange` on the monitor's run loop whenever the flags may have
    // changed, until the monitor is destroyed.
    virtual void start(ChangeCallback onChange) = 0;

    // Watches the interfaces (up, running, not loopback, with an address),
    // read again every `interval` seconds on `runLoop`, which outlives the monitor.
    static std::unique_ptr<ReachabilityMonitor> createInterfaceMonitor(RunLoop& runLoop, double interval);
};

} // namespace vorel
