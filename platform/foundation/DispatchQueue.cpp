// Two kinds of queue behind one interface. A thread queue keeps one FIFO served
// by its own threads: with one thread it is serial, with several it is the
// concurrent pool. Its destructor lets the threads drain the FIFO before joining
// them, so no queued block is lost. A run-loop queue forwards to
// RunLoop::perform(), which already keeps order across posting threads.
#include "platform/foundation/DispatchQueue.h"

#include "rt2/base/Assert.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace vorel {

namespace {

class ThreadDispatchQueue final : public DispatchQueue {
public:
    ThreadDispatchQueue(std::string label, size_t threads)
        : DispatchQueue(std::move(label))
    {
        for (size_t i = 0; i < std::max<size_t>(threads, 1); ++i)
            m_threads.emplace_back([this] { serve(); });
    }

    ~ThreadDispatchQueue() override
    {
        for (auto& thread : m_threads)
            VOREL_ASSERT(thread.get_id() != std::this_thread::get_id() && "a queue destroyed by its own block");
        {
            std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& thread : m_threads)
            thread.join();
    }

    void async(std::function<void()> block) override
    {
        {
            std::lock_guard guard(m_lock);
            m_blocks.push_back(std::move(block));
        }
        m_wake.notify_one();
    }

private:
    void serve()
    {
        // Thread names are limited to 15 characters.
        pthread_setname_np(pthread_self(), label().substr(0, 15).c_str());
        std::unique_lock guard(m_lock);
        while (true) {
            m_wake.wait(guard, [this] { return !m_blocks.empty() || m_stopping; });
            if (m_blocks.empty())
                return; // stopping, and everything queued has run
            auto block = std::move(m_blocks.front());
            m_blocks.pop_front();
            guard.unlock();
            block();
            block = nullptr; // release captures before taking the lock again
            guard.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_blocks;
    bool m_stopping { false };
    std::vector<std::thread> m_threads;
};

class RunLoopDispatchQueue final : public DispatchQueue {
public:
    RunLoopDispatchQueue(RunLoop& runLoop, std::string label)
        : DispatchQueue(std::move(label))
        , m_runLoop(runLoop)
    {
    }

    void async(std::function<void()> block) override { m_runLoop.perform(std::move(block)); }

private:
    RunLoop& m_runLoop;
};

} // namespace

std::unique_ptr<DispatchQueue> DispatchQueue::createSerial(std::string label)
{
    return std::make_unique<ThreadDispatchQueue>(std::move(label), 1);
}

std::unique_ptr<DispatchQueue> DispatchQueue::createConcurrent(std::string label, size_t threads)
{
    return std::make_unique<ThreadDispatchQueue>(std::move(label), threads);
}

std::unique_ptr<DispatchQueue> DispatchQueue::createOnRunLoop(RunLoop& runLoop, std::string label)
{
    return std::make_unique<RunLoopDispatchQueue>(runLoop, std::move(label));
}

DispatchQueue& DispatchQueue::main()
{
    static RunLoopDispatchQueue mainQueue(RunLoop::main(), "com.vorel.main");
    return mainQueue;
}

DispatchQueue& DispatchQueue::global()
{
    static ThreadDispatchQueue globalQueue("com.vorel.global", std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return globalQueue;
}

} // namespace vorel
