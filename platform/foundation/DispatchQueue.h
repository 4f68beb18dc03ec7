// DispatchQueue: where work is sent to run later. A serial queue runs its blocks
// one at a time, in order, on a thread of its own; the global queue is a small
// shared pool of threads; a run-loop queue (the main queue) runs its blocks in
// order on a run loop's thread.
#pragma once

#include "platform/foundation/RunLoop.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace vorel {

class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return m_label; }

    // Queues `block` to run on this queue. Any thread, including the queue's own.
    virtual void async(std::function<void()> block) = 0;

    // A serial queue on one thread of its own. Destroying it runs every block
    // still queued, then joins the thread.
    // REQUIRES: not destroyed from one of its own blocks.
    static std::unique_ptr<DispatchQueue> createSerial(std::string label);
    // A concurrent queue on `threads` threads (at least one); blocks start in
    // order but may run side by side. Destroying it runs every block still
    // queued, then joins the threads.
    static std::unique_ptr<DispatchQueue> createConcurrent(std::string label, size_t threads);
    // A serial queue whose blocks run on `runLoop`'s thread, in the order they
    // were queued, from any thread. `runLoop` is borrowed and must outlive the queue.
    static std::unique_ptr<DispatchQueue> createOnRunLoop(RunLoop& runLoop, std::string label);

    // The main queue: blocks run on the main run loop (RunLoop::main()).
    static DispatchQueue& main();
    // The process's shared concurrent pool.
    static DispatchQueue& global();

protected:
    explicit DispatchQueue(std::string label)
        : m_label(std::move(label))
    {
    }

private:
    std::string m_label;
};

} // namespace vorel
