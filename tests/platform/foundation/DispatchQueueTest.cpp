/*
 * Checks on which threads and in what order queued blocks run, and that destroying a queue first
 * finishes its work. Blocks write to the test's locals by reference, so results are read after the
 * queue is destroyed, which joins its threads, or after a future is ready.
 */
#include "platform/foundation/DispatchQueue.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace vorel;

TEST(DispatchQueue, SerialQueueRunsInOrderOnOneThreadOfItsOwn)
{
    // Declared before the queue so that they outlive it, and unlocked because a single thread
    // writes them.
    std::vector<int> ran;
    std::set<std::thread::id> threads;
    auto queue = DispatchQueue::createSerial("test.serial");
    EXPECT_EQ(queue->label(), "test.serial");
    for (int i = 0; i < 1000; ++i) {
        queue->async([&, i] {
            ran.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    }
    queue = nullptr; // joins: everything below is safe to read

    ASSERT_EQ(ran.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(ran[size_t(i)], i);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(DispatchQueue, DestructionAlsoRunsBlocksQueuedByBlocks)
{
    std::vector<std::string> ran;
    auto queue = DispatchQueue::createSerial("test.drain");
    // Blocks queue through this pointer, because `queue` itself is being set to null while they
    // may still run.
    DispatchQueue* raw = queue.get();
    // The first block waits until the second is queued, so that what it
    // queues comes after the second.
    std::promise<void> bothQueued;
    std::shared_future<void> gate = bothQueued.get_future().share();
    queue->async([&, gate] {
        gate.wait();
        ran.push_back("first");
        raw->async([&] { ran.push_back("queued by a block"); });
    });
    queue->async([&] { ran.push_back("second"); });
    bothQueued.set_value();
    queue = nullptr;

    EXPECT_EQ(ran, (std::vector<std::string> { "first", "second", "queued by a block" }));
}

TEST(DispatchQueue, ConcurrentQueueRunsEveryBlockAndJoins)
{
    std::atomic<int> ran { 0 };
    std::mutex lock;
    std::set<std::thread::id> threads;
    auto queue = DispatchQueue::createConcurrent("test.pool", 3);
    for (int i = 0; i < 300; ++i) {
        queue->async([&] {
            // Blocks run at the same time here, so the counter is atomic and the set is locked.
            ++ran;
            std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
        });
    }
    queue = nullptr;
    EXPECT_EQ(ran.load(), 300);
    // An upper bound, as fewer threads may happen to take all the blocks.
    EXPECT_LE(threads.size(), 3u);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
}

TEST(DispatchQueue, GlobalQueueRunsOffTheCallingThread)
{
    std::promise<std::thread::id> ranOn;
    // The global queue isn't destroyed here, so the future does the waiting.
    DispatchQueue::global().async([&] { ranOn.set_value(std::this_thread::get_id()); });
    EXPECT_NE(ranOn.get_future().get(), std::this_thread::get_id());
}
