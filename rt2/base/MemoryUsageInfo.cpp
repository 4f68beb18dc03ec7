// Physical memory comes from sysconf, resident size from /proc/self/statm (its
// second field, in pages). The state rule is kept exactly as the frame loop and
// the texture memory manager expect it, including its one-way end: a warning
// that arrives while the state is already low is never cleared, so the state
// stays low for the rest of the process.
#include "rt2/base/MemoryUsageInfo.h"

#include "rt2/base/Log.h"
#include "rt2/base/OpenFile.h"

#include <cstdio>
#include <unistd.h>

namespace vorel {

namespace {

constexpr double bytesPerMiB = 1048576.0;

} // namespace

MemoryUsageInfo::MemoryUsageInfo()
    : MemoryUsageInfo(Probe { systemTotalMemory, systemResidentMemory })
{
}

MemoryUsageInfo::MemoryUsageInfo(Probe probe)
    : m_probe(std::move(probe))
    , m_totalMemory(getTotalMemorySize())
{
}

void MemoryUsageInfo::handleMemoryWarning()
{
    m_didReceiveMemoryWarning = true;
}

double MemoryUsageInfo::getTotalMemorySize() const
{
    return m_probe.totalMemory();
}

double MemoryUsageInfo::usedMemory() const
{
    return m_probe.usedMemory();
}

bool MemoryUsageInfo::lowMemory()
{
    if (!m_lowMemory && m_didReceiveMemoryWarning) {
        m_lowMemory = true;
        log(LogLevel::Warning, "_lowMemory = true;");
        m_didReceiveMemoryWarning = false;
    } else if (m_lowMemory && !m_didReceiveMemoryWarning && usedMemory() < m_totalMemory * 0.4) {
        m_lowMemory = false;
        log(LogLevel::Warning, "_lowMemory = false;");
    }
    return m_lowMemory;
}

double MemoryUsageInfo::systemTotalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return double(pages) * double(pageSize) / bytesPerMiB;
}

double MemoryUsageInfo::systemResidentMemory()
{
    FileHandle statm = openFile("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int read = std::fscanf(statm.get(), "%llu %llu", &size, &resident);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (read != 2 || pageSize <= 0)
        return 0;
    return double(resident) * double(pageSize) / bytesPerMiB;
}

} // namespace vorel
