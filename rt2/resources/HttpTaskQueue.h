// HttpTaskQueue: the running transfers of the network manager. Each started
// task gets a transport from the factory, and every transport reports on the
// queue's one serial delegate queue, so the events of all transfers are
// handled one at a time. The queue never owns tasks: the manager does.
//
// Threads: every member is called on the main thread.
#pragma once

#include "platform/foundation/DispatchQueue.h"
#include "rt2/resources/HttpTransport.h"

#include <memory>
#include <set>

namespace vorel {

class HttpTask;

class HttpTaskQueue {
public:
    explicit HttpTaskQueue(HttpTransportFactory makeTransport);
    ~HttpTaskQueue();
    HttpTaskQueue(const HttpTaskQueue&) = delete;
    HttpTaskQueue& operator=(const HttpTaskQueue&) = delete;

    // Creates the delegate queue; transfers start from now on.
    void start();
    bool isStarted() const { return m_started; }
    // Starts a transfer of `task` with a new transport (replacing the one of
    // an earlier transfer). False, and nothing started, when the queue is not
    // started or no transport can be made.
    // REQUIRES: `task` stays alive until finish() or stop().
    [[nodiscard]] bool enqueue(HttpTask& task);
    // Forgets a task whose transfer has ended and cleans its transport.
    void finish(HttpTask& task);
    // Pauses every running transfer, keeping what it received.
    void pause();
    // Resumes every paused transfer.
    void resume();
    // Resumes the transfer of `task` when it is paused.
    void resume(HttpTask& task);
    // Cancels every transfer without a result and joins the delegate queue.
    void stop();

private:
    HttpTransportFactory m_makeTransport;
    bool m_started { false };
    std::set<HttpTask*> m_running;
    std::set<HttpTask*> m_paused;
    std::unique_ptr<DispatchQueue> m_delegateQueue;
};

} // namespace vorel
