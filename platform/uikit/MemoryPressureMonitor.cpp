// One thread blocks in poll() on the source and on an eventfd that the
// destructor signals, so stopping never waits for memory to run short. With
// the kernel's trigger, the poll wakes every sampling period too, to read the
// stall total the next event is checked against.
#include "platform/uikit/MemoryPressureMonitor.h"

#include "platform/foundation/RunLoop.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/magic.h>
#include <optional>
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
// may only ask for windows that are multiples of 2 s.
constexpr std::chrono::microseconds stallThreshold { 100'000 };
constexpr std::chrono::microseconds stallWindow { 2'000'000 };
// How often the stall total is read between events: a window of 2 s is
// measured from a sample at most this much older.
constexpr std::chrono::milliseconds stallSamplingPeriod { 250 };

// The pressure file is a few short lines; more is no pressure file.
constexpr size_t maximumPressureFileSize = 4096;

// The "total=" microseconds of the "full" line of a pressure file
// ("full avg10=0.00 avg60=0.00 avg300=0.00 total=1234"), or nullopt with
// `error` set when the file cannot be read or holds no such number.
std::optional<uint64_t> readFullStallTotal(const std::filesystem::path& path, std::string& error)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text(maximumPressureFileSize, '\0');
    stream.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(stream.gcount()));
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("full "))
            continue;
        const size_t at = line.find(" total=");
        if (at == std::string::npos)
            break;
        const char* begin = line.data() + at + 7;
        const char* end = line.data() + line.size();
        uint64_t total = 0;
        auto [stop, status] = std::from_chars(begin, end, total);
        if (status != std::errc() || stop == begin || (stop != end && *stop != ' ')) {
            error = "its \"full\" total is no count of microseconds";
            return std::nullopt;
        }
        return total;
    }
    error = "no \"full ... total=\" line";
    return std::nullopt;
}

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

MemoryPressureMonitor::MemoryPressureMonitor(
    RunLoop& runLoop, std::function<void()> onPressure, Paths paths, Clock clock)
    : m_runLoop(runLoop)
    , m_onPressure(std::make_shared<std::function<void()>>(std::move(onPressure)))
    , m_clock(std::move(clock))
    , m_stallTotalsPath(paths.stallTotals.empty() ? paths.pressureStall : paths.stallTotals)
    , m_stallHistory(stallWindow)
{
    // The first sample, before the trigger exists: the kernel measures the
    // trigger's first window from its making, and so does the check. A file
    // that cannot be read here (no PSI) is told of only if an event needs it.
    std::string ignored;
    if (!m_stallTotalsPath.empty()) {
        if (auto total = readFullStallTotal(m_stallTotalsPath, ignored))
            m_stallHistory.record(m_clock(), *total);
    }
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
    // The terminating NUL is part of what the kernel reads.
    const std::string trigger
        = "full " + std::to_string(stallThreshold.count()) + " " + std::to_string(stallWindow.count());
    if (write(fd, trigger.c_str(), trigger.size() + 1) < 0) {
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
    const bool stall = m_source == Source::PressureStall;
    const short wanted = stall ? POLLPRI : POLLIN;
    const int timeout = stall ? int(stallSamplingPeriod.count()) : -1;
    pollfd fds[2] = { { m_sourceFd, wanted, 0 }, { m_stopFd, POLLIN, 0 } };
    while (true) {
        if (poll(fds, 2, timeout) < 0) {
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
        if (stall) {
            if (fds[0].revents & POLLPRI) {
                handleTriggerEvent();
            } else {
                // A quiet period: the sample only serves later events.
                std::lock_guard lock(m_stallLock);
                (void)sampleStall();
            }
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

void MemoryPressureMonitor::handleTriggerEvent()
{
    std::lock_guard lock(m_stallLock);
    // Without the total the event cannot be checked: no warning.
    const std::optional<std::chrono::microseconds> growth = sampleStall();
    if (!growth)
        return;
    if (*growth >= stallThreshold) {
        post();
        return;
    }
    if (!m_toldOfQuietTrigger) {
        m_toldOfQuietTrigger = true;
        log(LogLevel::Warning,
            "MemoryPressureMonitor: the memory pressure trigger fired, but all tasks stalled on memory for only "
            "%.3f ms within the last %lld s (it asks for %lld ms): no memory warning (told once)",
            double(growth->count()) / 1000, static_cast<long long>(stallWindow.count() / 1'000'000),
            static_cast<long long>(stallThreshold.count() / 1000));
    }
}

std::optional<std::chrono::microseconds> MemoryPressureMonitor::sampleStall()
{
    std::string error;
    const std::optional<uint64_t> total = readFullStallTotal(m_stallTotalsPath, error);
    if (!total) {
        if (!m_toldOfUnreadableTotals) {
            m_toldOfUnreadableTotals = true;
            log(LogLevel::Error,
                "MemoryPressureMonitor: cannot read the memory stall total from %s (%s): its trigger gives no "
                "memory warnings",
                m_stallTotalsPath.c_str(), error.c_str());
        }
        return std::nullopt;
    }
    // The time is taken under the lock, so the samples stay in order.
    const auto now = m_clock();
    const std::chrono::microseconds growth = m_stallHistory.growthUntil(now, *total);
    m_stallHistory.record(now, *total);
    return growth;
}

void MemoryPressureMonitor::post()
{
    m_runLoop.perform([weak = std::weak_ptr(m_onPressure)] {
        if (auto onPressure = weak.lock(); onPressure && *onPressure)
            (*onPressure)();
    });
}

} // namespace vorel
