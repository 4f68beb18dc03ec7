// The monitor's sources are files: a cgroup's "memory.events" stand-in that
// the test rewrites is watched by the same code as the kernel's, so a
// warning injected here takes the path a real one takes. So is the pressure
// file a trigger event is checked against; the event itself is the test's.
#include "platform/uikit/MemoryPressureMonitor.h"

#include "platform/foundation/RunLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::TempDir;
using vorel::test::writeFile;

namespace {

std::string events(int high, int max, int oom)
{
    return "low 7\nhigh " + std::to_string(high) + "\nmax " + std::to_string(max) + "\noom " + std::to_string(oom)
        + "\noom_kill 0\n";
}

// A pressure file as the kernel writes it. "some" stalls grow much faster,
// as on any busy machine, and must not count.
std::string pressure(uint64_t someTotal, uint64_t fullTotal)
{
    return "some avg10=1.00 avg60=0.50 avg300=0.10 total=" + std::to_string(someTotal)
        + "\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=" + std::to_string(fullTotal) + "\n";
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Runs the loop until `warnings` reaches `count`; the deadline only bounds a
// broken run, it never decides a passing one.
bool runUntilWarnings(RunLoop& loop, const int& warnings, int count)
{
    return loop.runUntil([&] { return warnings >= count; }, 20);
}

} // namespace

TEST(MemoryPressureMonitor, ARiseOfTheCgroupShortageCountsIsAWarning)
{
    TempDir dir;
    const auto file = dir.path() / "memory.events";
    writeFile(file, events(0, 0, 0));
    RunLoop loop;
    int warnings = 0;
    MemoryPressureMonitor monitor(loop, [&] { ++warnings; }, { dir.path() / "no-psi", file, {} });
    ASSERT_EQ(monitor.source(), MemoryPressureMonitor::Source::CgroupEvents);

    struct {
        std::string content;
        int warnings; // after the write
    } steps[] = {
        { events(1, 0, 0), 1 }, // throttled at "high"
        { events(1, 0, 0) + "\n", 1 }, // rewritten, nothing new: no warning
        { events(1, 2, 0), 2 }, // at its limit
        { events(1, 2, 1), 3 }, // killed something
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.content);
        writeFile(file, step.content);
        // A write without a rise posts nothing; the next step's rise proves the
        // quiet one was seen and skipped.
        if (step.warnings == warnings) {
            loop.runUntilIdle();
            continue;
        }
        ASSERT_TRUE(runUntilWarnings(loop, warnings, step.warnings));
        EXPECT_EQ(warnings, step.warnings);
    }
}

// The kernel's PSI is preferred where it takes a trigger; a missing one falls
// back to the cgroup's events, and with neither nothing is watched.
TEST(MemoryPressureMonitor, ChoosesTheFirstSourceThatWorks)
{
    TempDir dir;
    const auto file = dir.path() / "memory.events";
    writeFile(file, events(0, 0, 0));
    RunLoop loop;
    {
        MemoryPressureMonitor monitor(loop, [] {}, { dir.path() / "missing", dir.path() / "missing-too", {} });
        EXPECT_EQ(monitor.source(), MemoryPressureMonitor::Source::None);
    }
    {
        // A regular file takes no trigger: not PSI.
        writeFile(dir.path() / "pressure", "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
        MemoryPressureMonitor monitor(loop, [] {}, { dir.path() / "pressure", file, {} });
        EXPECT_EQ(monitor.source(), MemoryPressureMonitor::Source::CgroupEvents);
    }
    const auto system = MemoryPressureMonitor::systemPaths();
    EXPECT_EQ(system.pressureStall, "/proc/pressure/memory");
    EXPECT_TRUE(system.stallTotals.empty()) << "the host's events are checked against the trigger's own file";
    MemoryPressureMonitor monitor(loop, [] {}, { system.pressureStall, {}, {} });
    std::error_code ignored;
    if (!std::filesystem::exists(system.pressureStall, ignored)) {
        EXPECT_EQ(monitor.source(), MemoryPressureMonitor::Source::None);
    }
}

namespace {

// A monitor whose stall totals come from a file the test writes (first with
// 1 ms of "full" stall), stamped by a clock the test sets. A regular file
// takes no trigger: the trigger events are the test's.
class StallWatch {
public:
    StallWatch()
    {
        writeFile(file, pressure(0, 1'000));
        monitor = std::make_unique<MemoryPressureMonitor>(
            loop, [this] { ++warnings; }, MemoryPressureMonitor::Paths { dir.path() / "no-psi", {}, file },
            [this] { return now; });
    }

    // A trigger event at `time` since the start; the warnings so far after it.
    int eventAt(std::chrono::milliseconds time)
    {
        now = std::chrono::steady_clock::time_point(time);
        monitor->handleTriggerEvent();
        loop.runUntilIdle();
        return warnings;
    }

    vorel::test::LogCapture capture; // first, so that it sees the monitor's last words
    TempDir dir;
    const std::filesystem::path file { dir.path() / "memory" };
    RunLoop loop;
    int warnings { 0 };
    std::chrono::steady_clock::time_point now;
    std::unique_ptr<MemoryPressureMonitor> monitor;
};

} // namespace

// Issue: within a second of starting, the kernel's trigger fired on an idle
// machine whose "full" stall total had grown by a tenth of a millisecond, and
// the game got a memory warning. An event is a warning only when that total
// grew by 100 ms within the last 2 s, as the trigger asks: measured from the
// first sample, made with the monitor, and later from the newest sample at
// least 2 s old. The log says once that an event gave no warning.
TEST(MemoryPressureMonitor, ATriggerEventWarnsOnlyAfter100msOfFullStallWithin2s)
{
    StallWatch watch;
    struct {
        int milliseconds; // the clock at the event
        uint64_t fullTotal; // microseconds, at the event
        int warnings; // after it
        const char* why;
    } events[] = {
        { 500, 1'100, 0, "0.1 ms since the start: the issue" },
        { 1'000, 100'999, 0, "a microsecond short of 100 ms since the start" },
        { 1'500, 101'000, 1, "100 ms since the start, 1.5 s ago" },
        { 4'000, 101'000, 1, "that stall ended 2.5 s ago; none since" },
        { 4'100, 201'000, 2, "100 ms in the last 0.1 s" },
        { 6'000, 201'000, 3, "that stall lies 1.9 to 2 s back: still within 2 s" },
        { 6'100, 201'000, 3, "that stall ended 2 s ago" },
    };
    int step = 0;
    for (const auto& event : events) {
        SCOPED_TRACE(event.why);
        writeFile(watch.file, pressure(uint64_t(++step) * 1'000'000, event.fullTotal));
        EXPECT_EQ(watch.eventAt(std::chrono::milliseconds(event.milliseconds)), event.warnings);
    }
    const std::string log = watch.capture.text();
    EXPECT_EQ(occurrences(log, "trigger fired, but"), 1u) << log;
    EXPECT_NE(log.find("for only 0.100 ms within the last 2 s (it asks for 100 ms)"), std::string::npos) << log;
}

// A pressure file that cannot be read, or holds no "full" total, leaves an
// event unchecked: no warning, and one logged error. The next good total is
// measured against the first sample as if nothing had happened.
TEST(MemoryPressureMonitor, ATriggerEventWithoutAStallTotalIsNoWarning)
{
    const char* cases[] = {
        nullptr, // the file is gone
        "",
        "some avg10=0.00 avg60=0.00 avg300=0.00 total=900000\n",
        "full avg10=0.00 avg60=0.00 avg300=0.00\n",
        "full avg10=0.00 avg60=0.00 avg300=0.00 total=\n",
        "full avg10=0.00 avg60=0.00 avg300=0.00 total=900000x\n",
        "full avg10=0.00 avg60=0.00 avg300=0.00 total=-900000\n",
        "full avg10=0.00 avg60=0.00 avg300=0.00 total=99999999999999999999999\n",
    };
    for (const char* content : cases) {
        SCOPED_TRACE(content ? content : "(no file)");
        StallWatch watch;
        if (content)
            writeFile(watch.file, content);
        else
            std::filesystem::remove(watch.file);
        EXPECT_EQ(watch.eventAt(std::chrono::milliseconds(100)), 0);
        EXPECT_EQ(watch.eventAt(std::chrono::milliseconds(200)), 0);
        const std::string log = watch.capture.text();
        EXPECT_EQ(occurrences(log, "cannot read the memory stall total from " + watch.file.string()), 1u) << log;

        writeFile(watch.file, pressure(0, 101'000));
        EXPECT_EQ(watch.eventAt(std::chrono::milliseconds(300)), 1);
    }
}
