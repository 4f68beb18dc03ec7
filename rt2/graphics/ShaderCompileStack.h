// ShaderCompileStack: runs the driver's shader compile and link on a stack
// big enough for every source that ShaderSourceGuard lets through.
//
// GL calls stay on the main thread, where the context is current, so the work
// does not move to another thread: the main thread switches to a stack of its
// own (ucontext), runs it there and switches back. The stack is reserved once
// (address space only; the pages the driver touches are given back after each
// run) with an inaccessible guard page below it.
//
// REQUIRES: main thread only.
#pragma once

#include <cstddef>
#include <functional>

namespace vorel {

class ShaderCompileStack {
public:
    // 4 KiB for each level of ShaderSourceGuard::maxSourceDepth: over five
    // times the most Mesa was measured to need per level (see
    // ShaderSourceGuard.cpp).
    static constexpr size_t stackBytes = size_t(256) << 20;

    // Runs `work` on the calling thread on the big stack and returns when it
    // has returned. When the stack cannot be reserved, or when called from
    // work already on it, runs `work` where it is (logging the first failure).
    // REQUIRES: `work` throws nothing.
    static void run(const std::function<void()>& work);

    // Whether the calling code runs on the big stack (for tests).
    static bool isRunningOnIt();
};

} // namespace vorel
