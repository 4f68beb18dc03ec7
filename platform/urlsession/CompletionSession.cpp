/*
 * Turns the stream of delegate calls for each task into a single handler call. A task is
 * registered under its identifier when made, its response and body gather in that entry, and
 * completion takes the entry out and passes the result on. The entries are shared between the
 * callers' threads and the completion queue, so one mutex guards them, and the handler runs with
 * it released. Invalidating closes the collector before the session, so completions caused by the
 * cancelling find no entry.
 */
#include "platform/urlsession/CompletionSession.h"

#include <map>
#include <mutex>

namespace vorel::platform {

// The session's delegate: collects each task's response and body, then hands
// them to the task's handler (delegate calls already run on the completion
// queue).
class CompletionSession::Collector final : public URLSessionDelegate {
public:
    explicit Collector(size_t maxBodyBytes)
        : m_maxBodyBytes(maxBodyBytes)
    {
    }

    // After close() the handler is dropped, so a task made too late cannot leave an entry behind.
    void add(uint64_t taskIdentifier, DataTaskCompletionHandler handler)
    {
        std::lock_guard guard(m_lock);
        if (!m_closed)
            m_pending[taskIdentifier].handler = std::move(handler);
    }

    size_t pendingCount() const
    {
        std::lock_guard guard(m_lock);
        return m_pending.size();
    }

    void close()
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        m_pending.clear();
    }

    void URLSessionDataTaskDidReceiveResponseCompletionHandler(URLSessionDataTask& task,
        const HTTPURLResponse& response, std::function<void(URLSessionResponseDisposition)> completionHandler) override
    {
        {
            std::lock_guard guard(m_lock);
            auto entry = m_pending.find(task.taskIdentifier());
            if (entry != m_pending.end())
                entry->second.result.response = response;
        }
        // Called after the lock is released, and also for a task without an entry, so the transfer
        // is not left waiting for an answer.
        completionHandler(URLSessionResponseDisposition::Allow);
    }

    void URLSessionDataTaskDidReceiveData(URLSessionDataTask& task, std::span<const uint8_t> data) override
    {
        bool tooLong = false;
        {
            std::lock_guard guard(m_lock);
            auto entry = m_pending.find(task.taskIdentifier());
            if (entry == m_pending.end() || entry->second.tooLong)
                return;
            std::string& body = entry->second.result.body;
            // The body never exceeds the limit, so the subtraction cannot wrap, whereas adding the
            // sizes could. With a limit of 100 and 90 bytes held, 10 more fit and 11 do not.
            if (data.size() > m_maxBodyBytes - body.size()) {
                entry->second.tooLong = true;
                body.clear();
                tooLong = true;
            } else {
                body.append(reinterpret_cast<const char*>(data.data()), data.size());
            }
        }
        // The mutex is not recursive, so cancelling waits until it is released. The entry stays
        // until completion, which reports the failure.
        if (tooLong)
            task.cancel();
    }

    void URLSessionTaskDidCompleteWithError(URLSessionDataTask& task, const std::optional<URLError>& error) override
    {
        Pending pending;
        {
            std::lock_guard guard(m_lock);
            auto entry = m_pending.find(task.taskIdentifier());
            if (entry == m_pending.end())
                return;
            // The entry leaves the map before the handler runs, so tasksInFlight() no longer
            // counts it and the handler may start new tasks without deadlock.
            pending = std::move(entry->second);
            m_pending.erase(entry);
        }
        // Tested before the session's own error, since the cancel after an overlong body would
        // otherwise hide the real reason.
        if (pending.tooLong) {
            pending.result.error = URLError::make(URLErrorCode::DataLengthExceedsMaximum,
                "the response body exceeds " + std::to_string(m_maxBodyBytes) + " bytes");
        } else if (error) {
            pending.result.error = error;
        }
        if (pending.result.error)
            pending.result.body.clear();
        if (pending.handler)
            pending.handler(std::move(pending.result));
    }

private:
    struct Pending {
        DataTaskCompletionHandler handler;
        DataTaskResult result;
        bool tooLong { false };
    };

    const size_t m_maxBodyBytes;
    mutable std::mutex m_lock;
    std::map<uint64_t, Pending> m_pending;
    bool m_closed { false };
};

// The session takes the collector as its delegate, so m_collector must stay declared before
// m_session.
CompletionSession::CompletionSession(
    const URLSessionConfiguration& configuration, DispatchQueue& completionQueue, size_t maxBodyBytes)
    : m_collector(std::make_shared<Collector>(maxBodyBytes))
    , m_session(URLSession::sessionWithConfiguration(configuration, m_collector, completionQueue))
{
}

CompletionSession::~CompletionSession()
{
    invalidateAndCancel();
}

std::shared_ptr<URLSessionDataTask> CompletionSession::dataTaskWithRequestCompletionHandler(
    const MutableURLRequest& request, DataTaskCompletionHandler handler)
{
    auto task = m_session->dataTaskWithRequest(request);
    // The task is still suspended here, so its entry exists before resume() can lead to a delegate
    // call.
    m_collector->add(task->taskIdentifier(), std::move(handler));
    return task;
}

void CompletionSession::invalidateAndCancel()
{
    m_collector->close();
    m_session->invalidateAndCancel();
}

size_t CompletionSession::tasksInFlight() const
{
    return m_collector->pendingCount();
}

} // namespace vorel::platform
