// The pool's work step gets a plain pointer and the completion owns the task:
// the completion is only posted after the work ran, so the task outlives its
// work; and the task dies where the completion dies, on the main thread, also
// when a stopping pool drops it.
#include "rt2/resources/FsTask.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"

#include <atomic>

namespace vorel {

namespace {

std::atomic<int32_t> s_tasksInFlight { 0 };

} // namespace

FsTask::FsTask(CoreObject& callback)
    : m_callback(&callback)
{
    ++s_tasksInFlight;
}

FsTask::~FsTask()
{
    // A launch may have reset the count while this task ran.
    int32_t count = s_tasksInFlight.load();
    while (count > 0 && !s_tasksInFlight.compare_exchange_weak(count, count - 1)) { }
}

void FsTask::submit(std::unique_ptr<FsTask> task, bool async)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!async) {
        task->run();
        task->finish();
        return;
    }
    std::shared_ptr<FsTask> owner(std::move(task));
    FsTask* raw = owner.get();
    AsyncTaskPool::submit([raw] { raw->run(); }, [owner] { owner->finish(); });
}

void FsTask::finish()
{
    if (m_code == FsError::Ok) {
        callJSMethod(m_callback.get(), "onSuccess");
        return;
    }
    ScriptValue code = ScriptValue::number(double(m_code));
    callJSMethodById(ScriptValueType::Undefined, m_callback.get(), ScriptPropertyNameId::OnError, 1, &code);
}

int32_t FsTask::tasksInFlight()
{
    return s_tasksInFlight.load();
}

void FsTask::resetTasksInFlight()
{
    s_tasksInFlight.store(0);
}

} // namespace vorel
