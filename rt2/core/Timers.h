// Timers: the context's list of script timers behind vorel_native.addTimer and
// vorel_native.removeTimer. One-shot and repeating callbacks are counted down
// in whole milliseconds by the frame loop and fire only inside tick(), in the
// order of their ids.
//
// Callbacks may add and remove timers, including their own: additions wait in
// the pending list for the next tick, removals only mark the record, and the
// marked records are deleted in one compaction at the end of a tick.
//
// REQUIRES: main thread only; no lock.
#pragma once

#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/core/TimerRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorel {

class Timers {
public:
    Timers() = default;
    // Clears every timer first.
    virtual ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Does nothing; true.
    virtual bool init();

    // Adds a timer that calls `callback` without arguments once `interval`
    // milliseconds have been counted down (then again every `interval` when
    // `repeat` is set). Returns its id, counted from 1 and never reused by this
    // list; a null callback adds nothing and gives 0. The interval is clamped
    // to the 32-bit range: 0 or less fires on the first tick that counts it.
    // The timer starts counting at the next tick.
    int32_t add(bool repeat, int64_t interval, ObjectRef<JSFunctionHolder> callback);
    // Marks the timer `id` dead and releases its callback. True when a timer
    // with that id is still in the list (also one already dead).
    bool remove(int32_t id);
    // Counts every active timer down by `dt` seconds (whole milliseconds,
    // truncated) and calls the due ones. Called once per frame.
    virtual void tick(float dt);
    // Deletes every timer, releasing the callbacks; ids keep counting on.
    virtual void clear();

    uint32_t lastId() const { return m_lastId; }
    // Timers counted down by the next tick, dead ones not yet compacted included.
    size_t size() const { return m_active.size() + m_pending.size(); }

private:
    uint32_t m_lastId { 0 };
    std::vector<std::unique_ptr<TimerRecord>> m_active; // ids ascending
    std::vector<std::unique_ptr<TimerRecord>> m_pending; // ids ascending, all above those of m_active
};

} // namespace vorel
