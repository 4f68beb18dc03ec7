// The set of running transfers and their shared delegate queue. Paused tasks
// are kept by task rather than by transport, so a task that starts a new
// transfer (a redirect) can never leave a dangling transport behind.
#include "rt2/resources/HttpTaskQueue.h"

#include "rt2/resources/HttpTask.h"

namespace vorel {

HttpTaskQueue::HttpTaskQueue(HttpTransportFactory makeTransport)
    : m_makeTransport(std::move(makeTransport))
{
}

HttpTaskQueue::~HttpTaskQueue()
{
    stop();
}

void HttpTaskQueue::start()
{
    if (m_started)
        return;
    m_started = true;
    m_delegateQueue = DispatchQueue::createSerial("com.vorel.http.delegate");
}

bool HttpTaskQueue::enqueue(HttpTask& task)
{
    if (!m_started || !m_makeTransport)
        return false;
    auto transport = m_makeTransport();
    if (!transport)
        return false;
    task.setTransport(std::make_unique<HttpTransportHolder>(transport));
    m_running.insert(&task);
    m_paused.erase(&task);
    transport->download(task, *m_delegateQueue);
    return true;
}

void HttpTaskQueue::finish(HttpTask& task)
{
    m_running.erase(&task);
    m_paused.erase(&task);
    task.setTransport(nullptr);
}

void HttpTaskQueue::pause()
{
    for (HttpTask* task : m_running) {
        if (task->transport() && m_paused.insert(task).second)
            task->transport()->transport().pause();
    }
}

void HttpTaskQueue::resume()
{
    for (HttpTask* task : m_paused) {
        if (task->transport())
            task->transport()->transport().resume();
    }
    m_paused.clear();
}

void HttpTaskQueue::resume(HttpTask& task)
{
    if (m_paused.erase(&task) && task.transport())
        task.transport()->transport().resume();
}

void HttpTaskQueue::stop()
{
    m_started = false;
    for (HttpTask* task : m_running)
        task->setTransport(nullptr);
    m_running.clear();
    m_paused.clear();
    // Transports are clean, so nothing new arrives; this runs what is left
    // (each finds its transport without a task) and joins the thread.
    m_delegateQueue.reset();
}

} // namespace vorel
