// Touch slots, tap detection and the per-frame budget of move handlers.
#include "rt2/media/TouchTracker.h"

#include "platform/foundation/Clock.h"
#include "rt2/base/MainThread.h"

#include <boost/container/small_vector.hpp>
#include <cmath>

namespace vorel {

namespace {

constexpr double frameMoveBudgetMs = 10.0;
constexpr double tapMaxSeconds = 0.5;
constexpr float tapMaxSpan = 10;
constexpr float minimumMove = 0.01f;

// Up to ten touches fit in the list's inline storage, so a usual move batch needs no heap
// allocation.
template <typename T> using TouchList = boost::container::small_vector<T, 10>;

// The `else if` is enough because beginSlot sets minimum and maximum to the same point, so one
// position cannot pass both ends.
void widen(TouchSlot& slot, float x, float y)
{
    if (x < slot.minX)
        slot.minX = x;
    else if (x > slot.maxX)
        slot.maxX = x;
    if (y < slot.minY)
        slot.minY = y;
    else if (y > slot.maxY)
        slot.maxY = y;
}

} // namespace

TouchTracker::TouchTracker(Dispatch dispatch, PixelRatio pixelRatio, std::shared_ptr<const Clock> clock)
    : m_dispatch(std::move(dispatch))
    , m_pixelRatio(std::move(pixelRatio))
    , m_clock(std::move(clock))
{
    VOREL_ASSERT_MAIN_THREAD();
}

// Until this runs, touch batches are ignored. Clearing the slots drops touches still down without
// a Cancel event, and script ids start again from 0.
void TouchTracker::init()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_enabled = true;
    m_moveBudget = frameMoveBudgetMs;
    m_activeCount = 0;
    m_singleTouch = false;
    m_moveDeferred = false;
    m_slots.clear();
}

// With a ratio of 2, a touch at pixel 300 becomes 150. The tap span and the minimum move are
// therefore in game units too.
TouchTracker::Point TouchTracker::gamePoint(const TouchBatch& batch, size_t index) const
{
    float ratio = m_pixelRatio ? m_pixelRatio() : 1;
    // A ratio the screen metrics never set must not turn positions into infinities.
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = 1;
    return { batch.x(index) / ratio, batch.y(index) / ratio };
}

TouchSlot* TouchTracker::activeSlot(int64_t nativeId)
{
    for (TouchSlot& slot : m_slots) {
        if (slot.active && slot.nativeId == nativeId)
            return &slot;
    }
    return nullptr;
}

// The first free slot is reused before the list grows, which keeps ids small: with fingers on 0
// and 1, lifting the first gives 0 to the next finger. The returned reference holds only until
// another claim, since growing the vector may move the slots.
TouchSlot& TouchTracker::claimSlot(int64_t nativeId, bool& isNew)
{
    isNew = false;
    if (TouchSlot* slot = activeSlot(nativeId))
        return *slot;
    TouchSlot* claimed = nullptr;
    for (TouchSlot& slot : m_slots) {
        if (!slot.active) {
            claimed = &slot;
            break;
        }
    }
    if (!claimed) {
        TouchSlot slot;
        slot.scriptId = int64_t(m_slots.size());
        m_slots.push_back(slot);
        claimed = &m_slots.back();
    }
    claimed->active = true;
    claimed->movePending = false;
    claimed->nativeId = nativeId;
    ++m_activeCount;
    isNew = true;
    return *claimed;
}

void TouchTracker::beginSlot(TouchSlot& slot, Point point, double timestamp)
{
    slot.x = slot.minX = slot.maxX = point.x;
    slot.y = slot.minY = slot.maxY = point.y;
    slot.movePending = false;
    slot.beginTime = timestamp;
    dispatchOne(Begin, slot, point);
}

void TouchTracker::release(TouchSlot& slot)
{
    slot.active = false;
    slot.movePending = false;
    // A Tap or Cancel handler may have called cancelAll, which already zeroed the count; the test
    // keeps the unsigned count from wrapping.
    if (m_activeCount)
        --m_activeCount;
}

void TouchTracker::dispatchOne(EventType type, const TouchSlot& slot, Point point)
{
    const int64_t id = slot.scriptId;
    if (m_dispatch)
        m_dispatch(type, 1, &id, &point.x, &point.y);
}

// The clock counts in seconds and the budget in milliseconds: a handler that takes 0.012 s costs
// 12.
double TouchTracker::timedDispatch(EventType type, size_t count, const int64_t* ids, const float* xs, const float* ys)
{
    const double start = m_clock->now();
    if (m_dispatch)
        m_dispatch(type, int32_t(count), ids, xs, ys);
    return (m_clock->now() - start) * 1000;
}

void TouchTracker::began(const TouchBatch& batch)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_enabled)
        return;
    for (size_t i = 0; i < batch.count(); ++i) {
        bool isNew;
        TouchSlot& slot = claimSlot(batch.id(i), isNew);
        beginSlot(slot, gamePoint(batch, i), batch.timestamp(i));
    }
    // Taken after the whole batch, so two fingers landing together do not count as a single touch.
    // It stays false when one of them lifts, so the finger left behind cannot end as a tap.
    m_singleTouch = m_activeCount == 1;
}

void TouchTracker::moved(const TouchBatch& batch)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_enabled)
        return;
    // Once set, this holds until the next flush, even for batches of other fingers. A 12 ms
    // handler takes the budget from 10 to -2, so the next batch is deferred.
    if (m_moveBudget <= 0)
        m_moveDeferred = true;
    TouchList<int64_t> ids;
    TouchList<float> xs;
    TouchList<float> ys;
    for (size_t i = 0; i < batch.count(); ++i) {
        const Point point = gamePoint(batch, i);
        bool isNew;
        TouchSlot& slot = claimSlot(batch.id(i), isNew);
        // A move for an id with no active slot, such as a finger still down after cancelAll,
        // starts a new touch, so the game gets a Begin before its moves.
        if (isNew) {
            beginSlot(slot, point, batch.timestamp(i));
            continue;
        }
        if (m_moveDeferred)
            slot.movePending = true;
        else if (std::fabs(point.x - slot.x) >= minimumMove || std::fabs(point.y - slot.y) >= minimumMove) {
            ids.push_back(slot.scriptId);
            xs.push_back(point.x);
            ys.push_back(point.y);
        }
        // Deferred moves overwrite each other here, so flush sends only the latest position, while
        // the extent still records every point for tap detection.
        slot.x = point.x;
        slot.y = point.y;
        widen(slot, point.x, point.y);
    }
    if (!ids.empty() && !m_moveDeferred)
        m_moveBudget -= timedDispatch(Move, ids.size(), ids.data(), xs.data(), ys.data());
}

void TouchTracker::ended(const TouchBatch& batch)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_enabled)
        return;
    for (size_t i = 0; i < batch.count(); ++i) {
        TouchSlot* slot = activeSlot(batch.id(i));
        if (!slot)
            continue;
        const Point point = gamePoint(batch, i);
        widen(*slot, point.x, point.y);
        dispatchOne(End, *slot, point);
        // The handler may have cancelled every touch (e.g. by leaving the game).
        if (!slot->active)
            continue;
        // The extent covers the whole path, not just its ends. A touch of 0.3 s that strays 6
        // units gives End, then Tap; one that strays 10 and comes back gives End alone.
        if (batch.timestamp(i) - slot->beginTime < tapMaxSeconds && m_singleTouch
            && slot->maxX - slot->minX < tapMaxSpan && slot->maxY - slot->minY < tapMaxSpan)
            dispatchOne(Tap, *slot, point);
        // This also drops a pending move, so flush sends no Move after the End.
        release(*slot);
    }
}

void TouchTracker::cancelled(const TouchBatch& batch)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_enabled)
        return;
    for (size_t i = 0; i < batch.count(); ++i) {
        TouchSlot* slot = activeSlot(batch.id(i));
        if (!slot)
            continue;
        dispatchOne(Cancel, *slot, gamePoint(batch, i));
        release(*slot);
    }
}

void TouchTracker::flush()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The budget is set afresh, not topped up, so an overspent frame does not shorten the next
    // one. The merged moves sent below are charged to the new frame.
    m_moveBudget = frameMoveBudgetMs;
    if (!m_moveDeferred)
        return;
    m_moveDeferred = false;
    TouchList<int64_t> ids;
    TouchList<float> xs;
    TouchList<float> ys;
    for (TouchSlot& slot : m_slots) {
        if (!slot.active || !slot.movePending)
            continue;
        slot.movePending = false;
        ids.push_back(slot.scriptId);
        xs.push_back(slot.x);
        ys.push_back(slot.y);
    }
    if (!ids.empty())
        m_moveBudget -= timedDispatch(Move, ids.size(), ids.data(), xs.data(), ys.data());
}

void TouchTracker::cancelAll()
{
    VOREL_ASSERT_MAIN_THREAD();
    for (TouchSlot& slot : m_slots) {
        if (!slot.active)
            continue;
        // Marked inactive before the handler runs, so a nested cancelAll skips this touch instead
        // of cancelling it twice. A later end for the same finger finds no active slot and is
        // ignored.
        slot.active = false;
        slot.movePending = false;
        dispatchOne(Cancel, slot, { slot.x, slot.y });
    }
    m_moveDeferred = false;
    m_activeCount = 0;
}

} // namespace vorel
