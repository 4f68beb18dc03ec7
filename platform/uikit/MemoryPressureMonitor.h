// MemoryPressureMonitor: where a phone's memory warnings come from on Linux.
// The kernel's pressure stall information is watched with a trigger: the
// monitor writes one to "/proc/pressure/memory" (all running tasks stalled
// on memory for 100 ms within 2 s; 2 s is the window unprivileged processes
// may ask for) and waits for it with poll() on a thread of its own. Some
// kernels fire a new trigger without the stall it asks for, so an event is a
// warning only when the file's "full" stall total, read on that thread every
// quarter of a second, really grew by 100 ms within the last 2 s. Where PSI
// is missing or refuses the trigger, the cgroup v2 "memory.events" of the
// process's cgroup is watched instead (inotify): a rise of its "high", "max"
// or "oom" counts is a warning. Each warning is handed to the run loop, where
// `onPressure` runs (the host makes it UIApplication's memory warning).
// Sources are paths, so tests give files of their own and inject a warning
// through the very same code; the stall totals too, with a trigger event of
// their own (handleTriggerEvent), since no test can make the kernel stall.
// REQUIRES: created, used and destroyed on the run loop's thread. The
// thread it starts is joined by the destructor; `onPressure` never runs after.
#pragma once

#include "platform/uikit/MemoryStallHistory.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vorel {

class RunLoop;

class MemoryPressureMonitor {
public:
    enum class Source { None, PressureStall, CgroupEvents };

    struct Paths {
        std::filesystem::path pressureStall; // where the trigger is made; empty: not tried
        std::filesystem::path cgroupEvents; // empty: not tried
        // Where a trigger event's stall total is read; empty: pressureStall.
        std::filesystem::path stallTotals;
    };
    // "/proc/pressure/memory" (the trigger and the totals), and the
    // "memory.events" of the process's own cgroup v2 group (empty when the
    // process has none or is in the root).
    static Paths systemPaths();

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Watches the first source of `paths` that works; with none, logs why and
    // watches nothing. `runLoop` is borrowed and outlives the monitor. The
    // stall totals are stamped with `clock` (tests give their own).
    MemoryPressureMonitor(
        RunLoop& runLoop, std::function<void()> onPressure, Paths paths = systemPaths(),
        Clock clock = [] { return std::chrono::steady_clock::now(); });
    ~MemoryPressureMonitor();
    MemoryPressureMonitor(const MemoryPressureMonitor&) = delete;
    MemoryPressureMonitor& operator=(const MemoryPressureMonitor&) = delete;

    Source source() const { return m_source; }

    // What the monitor's thread does when the kernel's trigger fires: a
    // warning when the "full" stall total grew by at least 100 ms within the
    // last 2 s; otherwise none, which the log tells once. Tests call it in
    // the kernel's place, with totals of their own. Any thread.
    void handleTriggerEvent();

private:
    bool openPressureStall(const std::filesystem::path& path);
    bool openCgroupEvents(const std::filesystem::path& path);
    void watch();
    // True when the counters of the events file grew since the last read.
    bool cgroupCountersRose();
    // Reads the stall total into the history and returns its growth over the
    // last window; nullopt when it cannot be read (logged once).
    // REQUIRES: m_stallLock held.
    [[nodiscard]] std::optional<std::chrono::microseconds> sampleStall();
    void post();

    RunLoop& m_runLoop;
    // Blocks already posted hold it weakly: none calls it once the monitor is gone.
    std::shared_ptr<std::function<void()>> m_onPressure;
    Source m_source { Source::None };
    int m_sourceFd { -1 }; // the trigger, or the inotify instance watching the events file
    int m_stopFd { -1 }; // an eventfd the destructor signals
    std::filesystem::path m_eventsPath;
    uint64_t m_eventCount { 0 };
    Clock m_clock;
    std::filesystem::path m_stallTotalsPath;
    std::mutex m_stallLock; // the history and the flags below
    MemoryStallHistory m_stallHistory;
    bool m_toldOfQuietTrigger { false };
    bool m_toldOfUnreadableTotals { false };
    std::thread m_thread;
};

} // namespace vorel
