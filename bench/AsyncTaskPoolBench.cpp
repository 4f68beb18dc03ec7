// Submit-to-completion latency of the worker pool, and the main-thread drain of
// many small completions.
#include "rt2/base/AsyncTaskPool.h"

#include <benchmark/benchmark.h>

#include <functional>

using namespace vorel;

namespace {

const void* const owner = &owner;

class PoolScope {
public:
    PoolScope()
    {
        AsyncTaskPool::create();
        for (int i = 0; i < 4; ++i)
            AsyncTaskPool::addWorker(owner);
    }
    ~PoolScope() { AsyncTaskPool::destroy(); }
};

// One empty task from submit() until its completion has run on the main thread,
// which drains in a tight loop.
void submitToCompletion(benchmark::State& state)
{
    PoolScope pool;
    for (auto _ : state) {
        bool done = false;
        AsyncTaskPool::submit([] {}, [&done] { done = true; });
        while (!done)
            AsyncTaskPool::runMainThreadCallbacks();
    }
}
BENCHMARK(submitToCompletion)->UseRealTime();

// One drain of `count` posted callbacks, each adding to a counter.
void drainSmallCompletions(benchmark::State& state)
{
    const auto count = int(state.range(0));
    PoolScope pool;
    int64_t sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            AsyncTaskPool::postToMainThread([&sum, i] { sum += i; });
        state.ResumeTiming();
        AsyncTaskPool::runMainThreadCallbacks();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(drainSmallCompletions)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
