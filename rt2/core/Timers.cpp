// The script timer list. Records live in two vectors so that a callback can add
// timers while the active list is being walked: the walk goes by index over the
// records present when it began, and new ones wait in the pending list.
#include "rt2/core/Timers.h"

#include "rt2/base/MainThread.h"
#include "rt2/base/NumericClamp.h"

#include <algorithm>
#include <limits>

namespace vorel {

namespace {

constexpr int64_t int32Lowest = std::numeric_limits<int32_t>::min();
constexpr int64_t int32Highest = std::numeric_limits<int32_t>::max();

TimerRecord* findTimer(std::vector<std::unique_ptr<TimerRecord>>& list, int32_t id)
{
    for (auto& record : list) {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

} // namespace

Timers::~Timers()
{
    clear();
}

bool Timers::init()
{
    VOREL_ASSERT_MAIN_THREAD();
    return true;
}

// Before: the delay was stored as a signed 32-bit value as given, so a delay of
// 2^31 ms or more turned negative and fired on the next tick. Now it is clamped
// to the largest 32-bit value (about 24.8 days). Pinned by
// Timers.HugeDelaysAreClampedInsteadOfFiringAtOnce.
int32_t Timers::add(bool repeat, int64_t interval, ObjectRef<JSFunctionHolder> callback)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!callback)
        return 0;
    auto record = std::make_unique<TimerRecord>();
    record->id = int32_t(++m_lastId);
    record->interval = int32_t(std::clamp(interval, int32Lowest, int32Highest));
    record->callback = std::move(callback);
    record->repeat = repeat;
    record->remaining = record->interval;
    m_pending.push_back(std::move(record));
    return int32_t(m_lastId);
}

bool Timers::remove(int32_t id)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Ids ascend through the active list and on into the pending one.
    const bool inPending = m_active.empty() || m_active.back()->id < id;
    TimerRecord* record = findTimer(inPending ? m_pending : m_active, id);
    if (!record)
        return false;
    record->removed = true;
    record->callback.reset();
    return true;
}

void Timers::tick(float dt)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (auto& record : m_pending)
        m_active.push_back(std::move(record));
    m_pending.clear();
    if (m_active.empty())
        return;

    // A frame interval is never negative; a wall clock set back must not make
    // timers count up. Saturated so that a huge dt cannot overflow below.
    const int64_t step = std::max<int64_t>(clampToInteger<int32_t>(double(dt * 1000.0f)), 0);
    bool anyDead = false;
    const size_t count = m_active.size();
    for (size_t i = 0; i < count; ++i) {
        // By index: a callback may add timers, but those go to m_pending.
        TimerRecord& timer = *m_active[i];
        if (timer.removed) {
            anyDead = true;
            continue;
        }
        timer.remaining = int32_t(std::max(int64_t(timer.remaining) - step, int32Lowest));
        if (timer.remaining > 0)
            continue;
        if (ObjectRef<JSFunctionHolder> callback = timer.callback)
            callback->invoke(ScriptValueType::Undefined, nullptr, 0, nullptr);
        if (timer.repeat) {
            // Time past zero is not carried over; a timer whose callback removed
            // it stays marked and is compacted on the next tick.
            timer.remaining = timer.interval;
        } else {
            timer.removed = true;
            timer.callback.reset();
            anyDead = true;
        }
    }
    if (anyDead)
        std::erase_if(m_active, [](const std::unique_ptr<TimerRecord>& record) { return record->removed; });
}

void Timers::clear()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_pending.clear();
    m_active.clear();
}

} // namespace vorel
