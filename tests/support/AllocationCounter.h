// Counting what a thread allocates with operator new, for tests that show a
// path allocates nothing. A program that uses it adds AllocationCounter.cpp
// to its own sources: the file replaces the global operator new and delete,
// which only the program itself may do.
#pragma once

#include <cstdint>
#include <string>

namespace vorel::test {

// Counts the calling thread's allocations from its construction to its end
// (or stop()); where the first few came from is kept for failure messages.
// One at a time.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter() { stop(); }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    void stop();
    uint64_t count() const;
    // Backtraces of the first allocations counted, one block each.
    const std::string& traces() const;
};

} // namespace vorel::test
