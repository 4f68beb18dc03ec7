// Timers: the context's list of script timers, as the runtime context and the
// frame loop use it. The list itself (ids, one-shot and repeating timers) comes
// with its own implementation; until then the context holds one that does nothing.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class Timers {
public:
    // The destructor clears every timer first.
    virtual ~Timers() = default;
    virtual bool init() = 0;
    // Counts the timers down by `dt` seconds and fires the due ones.
    virtual void tick(float dt) = 0;
    virtual void clear() = 0;
};

} // namespace vorel
