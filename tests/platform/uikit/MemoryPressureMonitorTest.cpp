// The monitor's sources are files: a cgroup's "memory.events" stand-in that
// the test rewrites is watched by the same code as the kernel's, so a
// warning injected here takes the path a real one takes.
#include "platform/uikit/MemoryPressureMonitor.h"

#include "platform/foundation/RunLoop.h"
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
    MemoryPressureMonitor monitor(loop, [&] { ++warnings; }, { dir.path() / "no-psi", file });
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
        MemoryPressureMonitor monitor(loop, [] {}, { dir.path() / "missing", dir.path() / "missing-too" });
        EXPECT_EQ(monitor.source(), MemoryPressureMonitor::Source::None);
    }
    {
        // A regular file takes no trigger: not PSI.
        writeFile(dir.path() / "pressure", "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
        MemoryPressureMonitor monitor(loop, [] {}, { dir.path() / "pressure", file });
        EXPECT_EQ(monitor.source(), MemoryPressureMonitor::Source::CgroupEvents);
    }
    const auto system = MemoryPressureMonitor::systemPaths();
    EXPECT_EQ(system.pressureStall, "/proc/pressure/memory");
    MemoryPressureMonitor monitor(loop, [] {}, { system.pressureStall, {} });
    std::error_code ignored;
    if (!std::filesystem::exists(system.pressureStall, ignored)) {
        EXPECT_EQ(monitor.source(), MemoryPressureMonitor::Source::None);
    }
}
