// ReachabilityMonitor: where the reachability flags of the default route come
// from. The route monitor follows the machine's default routes; the manual
// one is set by tests.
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

    // Follows the machine's default routes through the kernel's route
    // netlink family, on a thread of its own that posts changes to `runLoop`,
    // which outlives the monitor. Destroying the monitor stops the thread.
    static std::unique_ptr<ReachabilityMonitor> createRouteMonitor(RunLoop& runLoop);
};

} // namespace vorel
