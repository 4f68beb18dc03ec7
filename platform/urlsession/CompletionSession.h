// CompletionSession: data tasks whose outcome arrives as one call of a
// completion handler (response, whole body, error) instead of a stream of
// delegate calls, on a queue the owner names. The body is collected in memory
// up to a bound; a longer one fails the task with DataLengthExceedsMaximum,
// so a peer cannot fill the memory.
#pragma once

#include "platform/foundation/DispatchQueue.h"
#include "platform/urlsession/URLSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel::platform {

struct DataTaskResult {
    // The final response; nullopt when none arrived.
    std::optional<HTTPURLResponse> response;
    // The whole body (empty on error).
    std::string body;
    // Why the task failed; nullopt on success, whatever the HTTP status.
    std::optional<URLError> error;
};

using DataTaskCompletionHandler = std::function<void(DataTaskResult)>;

class CompletionSession {
public:
    // Handlers run on `completionQueue`, which must outlive the session.
    CompletionSession(
        const URLSessionConfiguration& configuration, DispatchQueue& completionQueue, size_t maxBodyBytes);
    // Invalidates the session.
    ~CompletionSession();
    CompletionSession(const CompletionSession&) = delete;
    CompletionSession& operator=(const CompletionSession&) = delete;

    // A suspended task for `request`; resume() starts it, and `handler` then
    // runs exactly once on the completion queue, unless the session is
    // invalidated first. Any thread.
    std::shared_ptr<URLSessionDataTask> dataTaskWithRequestCompletionHandler(
        const MutableURLRequest& request, DataTaskCompletionHandler handler);

    // Cancels every task and forgets their handlers: none runs after this
    // returns (also not one already queued). Idempotent. Any thread but the
    // completion queue's while that queue waits on this session.
    void invalidateAndCancel();

    // Tasks made whose handler has not begun yet (none once invalidated).
    // Any thread.
    size_t tasksInFlight() const;

private:
    class Collector;

    std::shared_ptr<Collector> m_collector;
    std::unique_ptr<URLSession> m_session;
};

} // namespace vorel::platform
