// The context's worker-pool front: the pool itself is process-wide
// (AsyncTaskPool); this object ties its life to the runtime context's, so that
// a stop joins every worker before the members their work refers to go.
#include "rt2/core/AsyncTaskSystem.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

AsyncTaskSystem::~AsyncTaskSystem()
{
    AsyncTaskPool::destroy();
}

bool AsyncTaskSystem::init()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!AsyncTaskPool::create())
        return false;
    for (int i = 0; i < workerCount; ++i) {
        // The owner only marks the worker as the context's; it is not dereferenced.
        if (!AsyncTaskPool::addWorker(&m_context))
            log(LogLevel::Error, "AsyncTaskSystem: worker %d could not be started", i);
    }
    return true;
}

void AsyncTaskSystem::update()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_budgetClock)
        AsyncTaskPool::runMainThreadCallbacks(m_budgetClock);
    else
        AsyncTaskPool::runMainThreadCallbacks();
}

} // namespace vorel
