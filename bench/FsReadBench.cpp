// What the fs object's task machinery costs over reading through FileUtils
// directly: asynchronous fs.readFile tasks (worker read, main-thread answer
// through a script callback) for 1,000 small files and for one 50 MB file,
// against the same reads made with FileUtils::getFileData on one thread.
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/bindings/JSGlobalContext.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/resources/FileSystemRoots.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/FsTasks.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vorel;

namespace {

// Its own address is its value, so the workers are added under a pointer that no other object in
// the process has.
const void* const owner = &owner;
constexpr int smallFileCount = 1000;
constexpr size_t largeFileSize = size_t(50) << 20;

// A work directory with the files, the roots, a worker pool and a script
// context whose callback counts its answers; all removed at the end.
class BenchFiles {
public:
    // The work directory is set before the roots are initialised, because every file below is
    // written under fileSystemRoots().user and the tasks name the same files by URL.
    BenchFiles()
    {
        // mkdtemp writes the directory's final name over the X's, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vorel-fs-bench-XXXXXX";
        m_directory = mkdtemp(pattern);
        FileUtils::getInstance().setWorkDirectory(m_directory);
        initFileSystemRoots();
        for (int i = 0; i < smallFileCount; ++i)
            std::ofstream(fileSystemRoots().user + "s" + std::to_string(i) + ".txt") << "small file " << i;
        std::ofstream(fileSystemRoots().user + "large.bin", std::ios::binary) << std::string(largeFileSize, 'L');
        AsyncTaskPool::create();
        for (int i = 0; i < 4; ++i)
            AsyncTaskPool::addWorker(owner);
        probeValueEncoding(m_context.get());
        // The parenthesised object is the script's last value, which JSEvaluateScript returns. The
        // counter is a global variable so that answers() can read it by name. Only onSuccess
        // counts, so a wait ends only when the reads succeed.
        JSString source("var answers = 0; ({ onSuccess: function () { answers++; }, onError: function () {} })");
        JSValueRef object = JSEvaluateScript(m_context.get(), source.get(), nullptr, nullptr, 0, nullptr);
        m_callback = jsValueToCoreObject(m_context.get(), object);
    }
    ~BenchFiles()
    {
        // The pool goes first, while the callback that its tasks answer through still exists. The
        // callback is released next, before the context is destroyed with the members.
        AsyncTaskPool::destroy();
        m_callback.reset();
        resetAllHolders();
        FileUtils::getInstance().reset();
        initFileSystemRoots();
        std::filesystem::remove_all(m_directory);
    }

    CoreObject& callback() { return *m_callback; }
    double answers()
    {
        JSString source("answers");
        return JSValueToNumber(
            m_context.get(), JSEvaluateScript(m_context.get(), source.get(), nullptr, nullptr, 0, nullptr), nullptr);
    }
    // Drains the main-thread list until `count` answers in all arrived.
    void waitForAnswers(double count)
    {
        // Polls without sleeping. The script's counter is never reset, so callers pass a running
        // total: 1000 after the first round of small files, 2000 after the second.
        while (answers() < count)
            AsyncTaskPool::runMainThreadCallbacks();
    }

private:
    std::string m_directory;
    // Declared before the callback, so it is destroyed after it.
    JSGlobalContext m_context { Adopt, JSGlobalContextCreate(nullptr) };
    ObjectRef<CoreObject> m_callback;
};

void asyncReadTasksSmall(benchmark::State& state)
{
    BenchFiles files;
    double expected = 0;
    for (auto _ : state) {
        // The whole round is submitted before any answer is awaited, so the time covers four
        // workers sharing a queue and not 1,000 separate round trips.
        for (int i = 0; i < smallFileCount; ++i) {
            auto task = std::make_unique<FsReadTask>(files.callback(), "user://user/s" + std::to_string(i) + ".txt", 0);
            FsTask::submit(std::move(task), true);
        }
        expected += smallFileCount;
        files.waitForAnswers(expected);
    }
}

void fileUtilsReadsSmall(benchmark::State& state)
{
    BenchFiles files;
    FileUtils& utils = FileUtils::getInstance();
    for (auto _ : state) {
        for (int i = 0; i < smallFileCount; ++i)
            benchmark::DoNotOptimize(
                utils.getFileData(fileSystemRoots().user + "s" + std::to_string(i) + ".txt", false));
    }
}

void asyncReadTaskLarge(benchmark::State& state)
{
    BenchFiles files;
    double expected = 0;
    for (auto _ : state) {
        FsTask::submit(std::make_unique<FsReadTask>(files.callback(), "user://user/large.bin", 1), true);
        files.waitForAnswers(++expected);
    }
    // Widened before multiplying: 41 iterations of 52,428,800 bytes already exceed a 32-bit int.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(largeFileSize));
}

void fileUtilsReadLarge(benchmark::State& state)
{
    BenchFiles files;
    for (auto _ : state)
        benchmark::DoNotOptimize(FileUtils::getInstance().getFileData(fileSystemRoots().user + "large.bin", true));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(largeFileSize));
}

} // namespace

// Wall time is used because the workers' reads do not appear in the main thread's CPU time; the
// direct reads use it too, so the figures compare.
BENCHMARK(asyncReadTasksSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fileUtilsReadsSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(asyncReadTaskLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fileUtilsReadLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
