// One thread blocks in poll() on the source and on an eventfd that the
// destructor signals, so stopping never waits for memory to run short.
#include "platform/uikit/MemoryPressureMonitor.h"

#include "platform/foundation/RunLoop.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/magic.h>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace vorel {

namespace {

// Every running task stalled on memory ("full") for 100 ms within a 2 s
// window: a real shortage, as a phone's warning is. "some" stalls come and
// go on any busy machine and would warn all the time. Unprivileged processes
// may only ask for windows that are multiples of 2 s. The terminating NUL is
// part of what the kernel reads.
constexpr char pressureTrigger[] = "full 100000 2000000";

// The sum of the counts that mean the group ran short: "high" (throttled),
// "max" (at its limit) and "oom".
uint64_t shortageCount(const std::filesystem::path& events)
{
    std::ifstream stream(events);
    std::string key;
    uint64_t value = 0;
    uint64_t sum = 0;
    while (stream >> key >> value) {
        if (key == "high" || key == "max" || key == "oom")
            sum += value;
    }
    return sum;
}

} // namespace

MemoryPressureMonitor::Paths MemoryPressureMonitor::systemPaths()
{
    VOREL_ASSERT_MAIN_THREAD();
    Paths paths;
    paths.pressureStall = "/proc/pressure/memory";
    std::ifstream cgroups("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(cgroups, line)) {
        if (line.rfind("0::", 0) == 0)
            group = line.substr(3);
    }
    if (group.empty() || group == "/")
        return paths;
    // The unified hierarchy alone, or beside the v1 controllers.
    for (const char* mount : { "/sys/fs/cgroup", "/sys/fs/cgroup/unified" }) {
        const auto events
            = std::filesystem::path(mount) / std::filesystem::path(group).relative_path() / "memory.events";
        std::error_code ignored;
        if (std::filesystem::is_regular_file(events, ignored)) {
            paths.cgroupEvents = events;
            break;
        }
    }
    return paths;
}

MemoryPressureMonitor::MemoryPressureMonitor(RunLoop& runLoop, std::function<void()> onPressure, Paths paths)
    : m_runLoop(runLoop)
    , m_onPressure(std::make_shared<std::function<void()>>(std::move(onPressure)))
{
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0) {
        log(LogLevel::Error, "MemoryPressureMonitor: no eventfd: %s", std::strerror(errno));
        return;
    }
    if (!paths.pressureStall.empty() && openPressureStall(paths.pressureStall))
        m_source = Source::PressureStall;
    else if (!paths.cgroupEvents.empty() && openCgroupEvents(paths.cgroupEvents))
        m_source = Source::CgroupEvents;
    else {
        log(LogLevel::Warning,
            "MemoryPressureMonitor: neither PSI nor a cgroup v2 memory.events can be watched: no memory warnings");
        return;
    }
    m_thread = std::thread([this] { watch(); });
}

MemoryPressureMonitor::~MemoryPressureMonitor()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        if (write(m_stopFd, &one, sizeof one) != sizeof one)
            log(LogLevel::Error, "MemoryPressureMonitor: cannot stop its thread: %s", std::strerror(errno));
        m_thread.join();
    }
    for (int fd : { m_sourceFd, m_stopFd }) {
        if (fd >= 0)
            close(fd);
    }
    m_onPressure.reset();
}

bool MemoryPressureMonitor::openPressureStall(const std::filesystem::path& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        log(LogLevel::Info, "MemoryPressureMonitor: no PSI at %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Any writable file takes the trigger's text; only procfs makes it one.
    struct statfs system { };
    if (fstatfs(fd, &system) != 0 || system.f_type != PROC_SUPER_MAGIC) {
        log(LogLevel::Info, "MemoryPressureMonitor: %s is not the kernel's PSI", path.c_str());
        close(fd);
        return false;
    }
    if (write(fd, pressureTrigger, sizeof pressureTrigger) < 0) {
        log(LogLevel::Info, "MemoryPressureMonitor: %s refuses a trigger: %s", path.c_str(), std::strerror(errno));
        close(fd);
        return false;
    }
    m_sourceFd = fd;
    return true;
}

bool MemoryPressureMonitor::openCgroupEvents(const std::filesystem::path& path)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        log(LogLevel::Info, "MemoryPressureMonitor: cannot watch %s: %s", path.c_str(), std::strerror(errno));
        if (fd >= 0)
            close(fd);
        return false;
    }
    m_sourceFd = fd;
    m_eventsPath = path;
    m_eventCount = shortageCount(path);
    return true;
}

void MemoryPressureMonitor::watch()
{
    const short wanted = m_source == Source::PressureStall ? POLLPRI : POLLIN;
    pollfd fds[2] = { { m_sourceFd, wanted, 0 }, { m_stopFd, POLLIN, 0 } };
    while (true) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            log(LogLevel::Error, "MemoryPressureMonitor: poll failed: %s", std::strerror(errno));
            return;
        }
        if (fds[1].revents)
            return;
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            log(LogLevel::Error, "MemoryPressureMonitor: the memory pressure source went away");
            return;
        }
        if (m_source == Source::PressureStall) {
            if (fds[0].revents & POLLPRI)
                post();
            continue;
        }
        // Drain the inotify events; what they say is read from the file itself.
        alignas(inotify_event) char buffer[4096];
        while (read(m_sourceFd, buffer, sizeof buffer) > 0) { }
        if (cgroupCountersRose())
            post();
    }
}

bool MemoryPressureMonitor::cgroupCountersRose()
{
    const uint64_t count = shortageCount(m_eventsPath);
    const bool rose = count > m_eventCount;
    // The kernel's counts only rise: a lower sum is a read that caught the
    // file being rewritten, and must not lower the mark the next read is
    // measured against.
    m_eventCount = std::max(m_eventCount, count);
    return rose;
}

void MemoryPressureMonitor::post()
{
    m_runLoop.perform([weak = std::weak_ptr(m_onPressure)] {
        if (auto onPressure = weak.lock(); onPressure && *onPressure)
            (*onPressure)();
    });
}

} // namespace vorel
