// Samples arrive a sampling period apart, and at each trigger event. Only
// the newest sample at least a window old is ever a baseline again, so the
// older ones go: the history stays a window and a period long.
#include "platform/uikit/MemoryStallHistory.h"

#include "rt2/base/Assert.h"

#include <algorithm>
#include <iterator>

namespace vorel {

std::chrono::microseconds MemoryStallHistory::growthUntil(TimePoint now, uint64_t total) const
{
    if (m_samples.empty())
        return {};
    const TimePoint windowStart = now - m_window;
    auto baseline = m_samples.begin();
    for (auto sample = m_samples.begin(); sample != m_samples.end() && sample->time <= windowStart; ++sample)
        baseline = sample;
    if (total <= baseline->total)
        return {};
    // A total read from a damaged file may be any 64-bit number.
    const uint64_t growth = std::min<uint64_t>(total - baseline->total, std::chrono::microseconds::max().count());
    return std::chrono::microseconds(growth);
}

void MemoryStallHistory::record(TimePoint now, uint64_t total)
{
    VOREL_ASSERT((m_samples.empty() || m_samples.back().time <= now)
        && "record() with a time before the last sample's: take the time and record under one lock");
    m_samples.push_back({ now, total });
    const TimePoint windowStart = now - m_window;
    while (m_samples.size() >= 2 && std::next(m_samples.begin())->time <= windowStart)
        m_samples.pop_front();
}

} // namespace vorel
