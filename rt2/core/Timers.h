// Timers: the context's list of script timers, as the runtime context and the
// frame loop use it. The list itself (ids, one-shot and repeating timers) comes
// with its own implementation; until then the context holds one that does nothing.
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/JSValueHolder.h"
#include "rt2/core/ObjectRef.h"

#include <cstdint>

namespace vorel {

class Timers {
public:
    // The destructor clears every timer first.
    virtual ~Timers() = default;
    virtual bool init() = 0;
    // Adds a timer that calls `callback` after `interval` milliseconds (again
    // every `interval` when `repeat` is set); its id, counted from 1. A null
    // callback adds nothing and gives 0.
    virtual int32_t add(bool repeat, int64_t interval, ObjectRef<JSFunctionHolder> callback) = 0;
    // Ends the timer `id`; true when such a timer is in the list.
    virtual bool remove(int32_t id) = 0;
    // Counts the timers down by `dt` seconds and fires the due ones.
    virtual void tick(float dt) = 0;
    virtual void clear() = 0;
};

} // namespace vorel
