// MemoryPressureMonitor: where a phone's memory warnings come from on Linux.
// The kernel's pressure stall information is watched with a trigger: the
// monitor writes one to "/proc/pressure/memory" ("some" tasks stalled on
// memory for 200 ms within 2 s; 2 s is the window unprivileged processes may
// ask for) and waits for it with poll() on a thread of its own. Where PSI is
// missing or refuses the trigger, the cgroup v2 "memory.events" of the
// process's cgroup is watched instead (inotify): a rise of its "high", "max"
// or "oom" counts is a warning. Each warning is handed to the run loop, where
// `onPressure` runs (the host makes it UIApplication's memory warning).
// Sources are paths, so tests give files of their own and inject a warning
// through the very same code.
// REQUIRES: created, used and destroyed on the run loop's thread. The
// thread it starts is joined by the destructor; `onPressure` never runs after.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace vorel {

class RunLoop;

class MemoryPressureMonitor {
public:
    enum class Source { None, PressureStall, CgroupEvents };

    struct Paths {
        std::filesystem::path pressureStall; // empty: not tried
        std::filesystem::path cgroupEvents; // empty: not tried
    };
    // "/proc/pressure/memory", and the "memory.events" of the process's own
    // cgroup v2 group (empty when the process has none or is in the root).
    static Paths systemPaths();

    // Watches the first source of `paths` that works; with none, logs why and
    // watches nothing. `runLoop` is borrowed and outlives the monitor.
    MemoryPressureMonitor(RunLoop& runLoop, std::function<void()> onPressure, Paths paths = systemPaths());
    ~MemoryPressureMonitor();
    MemoryPressureMonitor(const MemoryPressureMonitor&) = delete;
    MemoryPressureMonitor& operator=(const MemoryPressureMonitor&) = delete;

    Source source() const { return m_source; }

private:
    bool openPressureStall(const std::filesystem::path& path);
    bool openCgroupEvents(const std::filesystem::path& path);
    void watch();
    // True when the counters of the events file grew since the last read.
    bool cgroupCountersRose();
    void post();

    RunLoop& m_runLoop;
    // Blocks already posted hold it weakly: none calls it once the monitor is gone.
    std::shared_ptr<std::function<void()>> m_onPressure;
    Source m_source { Source::None };
    int m_sourceFd { -1 }; // the trigger, or the inotify instance watching the events file
    int m_stopFd { -1 }; // an eventfd the destructor signals
    std::filesystem::path m_eventsPath;
    uint64_t m_eventCount { 0 };
    std::thread m_thread;
};

} // namespace vorel
