// The replaced global operator new counts while a counter runs on the
// calling thread; traces are taken with counting off, so that the
// allocations of backtrace_symbols() are not counted.
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <new>

namespace {

thread_local bool t_counting = false;
std::atomic<uint64_t> s_allocations { 0 };
// Where the first few counted allocations came from, shown when the test fails.
constexpr int tracedAllocations = 4;
std::string s_traces;

void noteAllocation()
{
    if (!t_counting)
        return;
    if (s_allocations.fetch_add(1, std::memory_order_relaxed) >= tracedAllocations)
        return;
    t_counting = false;
    void* frames[24];
    const int count = backtrace(frames, 24);
    if (char** symbols = backtrace_symbols(frames, count)) {
        for (int i = 1; i < count; ++i)
            s_traces.append(symbols[i]).append("\n");
        std::free(symbols);
    }
    s_traces.append("----\n");
    t_counting = true;
}

void* countedAllocation(std::size_t size)
{
    noteAllocation();
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const std::size_t align = std::size_t(alignment);
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return countedAlignedAllocation(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return countedAlignedAllocation(size, alignment);
}
// The nothrow forms too (std::stable_sort's buffer comes from one): the
// standard library's would call the ones above, but a sanitizer's runtime
// brings its own, whose memory the replaced delete would then free() with a
// mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAllocation(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return countedAlignedAllocation(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace vorel::test {

AllocationCounter::AllocationCounter()
{
    s_allocations = 0;
    s_traces.clear();
    t_counting = true;
}

void AllocationCounter::stop()
{
    t_counting = false;
}

uint64_t AllocationCounter::count() const
{
    return s_allocations.load();
}

const std::string& AllocationCounter::traces() const
{
    return s_traces;
}

} // namespace vorel::test
