// The switch is swapcontext: the same thread, so the GL context stays current
// and thread-local state (the driver's, ours) is the same. Under
// AddressSanitizer each switch is announced with the fiber hooks, so that it
// tracks which stack is in use.
#include "rt2/graphics/ShaderCompileStack.h"

#include "rt2/base/Assert.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VOREL_FIBER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOREL_FIBER_HOOKS 1
#endif
#endif

#ifdef VOREL_FIBER_HOOKS
#include <sanitizer/common_interface_defs.h>
#endif

namespace vorel {

namespace {

// The top of the stack stays resident between runs: ordinary shaders use
// less than this, so most runs touch no new page.
constexpr size_t keptResidentBytes = size_t(1) << 20;

struct Stack {
    char* base { nullptr }; // the guard page; the stack is above it
    size_t pageBytes { 0 };
    bool failed { false };

    char* bottom() const { return base + pageBytes; }
};

Stack& stack()
{
    static Stack s_stack;
    return s_stack;
}

bool reserve(Stack& s)
{
    if (s.base)
        return true;
    if (s.failed)
        return false;
    s.pageBytes = size_t(sysconf(_SC_PAGESIZE));
    void* region = mmap(nullptr, ShaderCompileStack::stackBytes + s.pageBytes, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (region == MAP_FAILED || mprotect(region, s.pageBytes, PROT_NONE) != 0) {
        log(LogLevel::Error, "shader compile stack: cannot reserve %zu bytes (%s); compiling on the thread's own stack",
            ShaderCompileStack::stackBytes, std::strerror(errno));
        if (region != MAP_FAILED)
            munmap(region, ShaderCompileStack::stackBytes + s.pageBytes);
        s.failed = true;
        return false;
    }
    s.base = static_cast<char*>(region);
    return true;
}

// The run in progress: the switch has no other way to hand it over.
struct Run {
    const std::function<void()>* work { nullptr };
    ucontext_t caller {};
    ucontext_t callee {};
#ifdef VOREL_FIBER_HOOKS
    void* callerFakeStack { nullptr };
    const void* callerBottom { nullptr };
    size_t callerSize { 0 };
#endif
};

Run* s_run = nullptr;

void runOnStack()
{
    Run& run = *s_run;
#ifdef VOREL_FIBER_HOOKS
    __sanitizer_finish_switch_fiber(nullptr, &run.callerBottom, &run.callerSize);
#endif
    (*run.work)();
#ifdef VOREL_FIBER_HOOKS
    // This stack's frames end here: no fake stack to keep.
    __sanitizer_start_switch_fiber(nullptr, run.callerBottom, run.callerSize);
#endif
    swapcontext(&run.callee, &run.caller);
}

} // namespace

bool ShaderCompileStack::isRunningOnIt()
{
    return s_run != nullptr;
}

void ShaderCompileStack::run(const std::function<void()>& work)
{
    VOREL_ASSERT_MAIN_THREAD();
    Stack& s = stack();
    if (s_run || !reserve(s)) {
        work();
        return;
    }
    Run run;
    run.work = &work;
    if (getcontext(&run.callee) != 0) {
        work();
        return;
    }
    run.callee.uc_stack.ss_sp = s.bottom();
    run.callee.uc_stack.ss_size = stackBytes;
    run.callee.uc_link = nullptr;
    makecontext(&run.callee, runOnStack, 0);
    s_run = &run;
#ifdef VOREL_FIBER_HOOKS
    __sanitizer_start_switch_fiber(&run.callerFakeStack, s.bottom(), stackBytes);
#endif
    swapcontext(&run.caller, &run.callee);
#ifdef VOREL_FIBER_HOOKS
    __sanitizer_finish_switch_fiber(run.callerFakeStack, nullptr, nullptr);
#endif
    s_run = nullptr;
    // Give back what a deep compile touched.
    madvise(s.bottom(), stackBytes - keptResidentBytes, MADV_DONTNEED);
}

} // namespace vorel
