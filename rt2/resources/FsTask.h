// FsTask: one local operation of the fs object (read, write, stat, ...). The
// script function makes the task with the script's callback object; run() does
// the file work, on the calling thread or on a worker of the pool; finish()
// answers the callback on the script thread with "onSuccess" or with "onError"
// and a numeric code (FsError).
//
// Threads: made, finished and deleted on the main thread; run() may run on a
// worker and then touches only the disk, the task's own fields and the package
// list.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ScriptRef.h"

#include <cstdint>
#include <memory>

namespace vorel {

// The result codes of the fs object's operations.
enum class FsError : uint32_t {
    Ok = 0,
    NoSuchFileOrDirectory = 1,
    FileNotExist = 2,
    NotDirectory = 3,
    DirectoryNotEmpty = 4,
    IllegalOperationOnDirectory = 5,
    PermissionDenied = 6,
    AlreadyExists = 7,
    OperationNotPermitted = 8,
};

class FsTask {
public:
    // Releases the callback: the pool destroys an answer it dropped on the
    // main thread too.
    virtual ~FsTask();
    FsTask(const FsTask&) = delete;
    FsTask& operator=(const FsTask&) = delete;

    // With `async`, run() goes to the worker pool and finish() follows on a
    // later drain of the main-thread list; without it both run before this
    // returns. The task is deleted after finish().
    // REQUIRES: main thread.
    static void submit(std::unique_ptr<FsTask> task, bool async);

    // The file work.
    virtual void run() = 0;
    // Code 0: "onSuccess"(); else "onError"(code).
    virtual void finish();

    FsError code() const { return m_code; }

    // File-system tasks made and not yet deleted; the launch sets it to 0.
    static int32_t tasksInFlight();
    static void resetTasksInFlight();

protected:
    // Retains `callback`. REQUIRES: `callback` is not null; main thread.
    explicit FsTask(CoreObject& callback);

    CoreObject* callback() const { return m_callback.get(); }
    void setCode(FsError code) { m_code = code; }

private:
    ScriptRef<CoreObject> m_callback;
    FsError m_code { FsError::Ok };
};

} // namespace vorel
