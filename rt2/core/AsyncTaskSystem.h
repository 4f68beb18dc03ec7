// AsyncTaskSystem: the runtime context's front of the worker pool. Its init
// makes the pool with four workers; its update runs the worker completions
// waiting on the main-thread task list within the per-frame budget; deleting it
// destroys the pool.
// REQUIRES: main thread only.
#pragma once

#include "rt2/base/AsyncTaskPool.h"

namespace vorel {

class NativeContext;

class AsyncTaskSystem {
public:
    static constexpr int workerCount = 4;

    // `context` is borrowed and outlives this object (the context owns it).
    // `budgetClock` measures update()'s budget; empty: the steady clock.
    explicit AsyncTaskSystem(NativeContext& context, AsyncTaskPool::MicrosecondClock budgetClock = {})
        : m_context(context)
        , m_budgetClock(std::move(budgetClock))
    {
    }
    // Destroys the pool: workers joined, unrun work and completions dropped.
    virtual ~AsyncTaskSystem();
    AsyncTaskSystem(const AsyncTaskSystem&) = delete;
    AsyncTaskSystem& operator=(const AsyncTaskSystem&) = delete;

    // Makes the pool and adds the workers. False when the pool cannot be made;
    // a worker that cannot start is logged, and submissions go to the others
    // (or are dropped when there are none).
    virtual bool init();
    // Runs main-thread callbacks for at most 16,001 microseconds (once per tick).
    virtual void update();

    NativeContext& context() const { return m_context; }

private:
    NativeContext& m_context;
    AsyncTaskPool::MicrosecondClock m_budgetClock;
};

} // namespace vorel
