// The inside of a URL session: libcurl's multi handle, the transfer thread that
// drives it, and the state of every task. Commands from other threads (resume,
// cancel, a delegate's answers) are queued and run on the transfer thread, so
// task state is only ever touched there and needs no lock.
#pragma once

#include "platform/foundation/DispatchQueue.h"
#include "platform/urlsession/CurlHandles.h"
#include "platform/urlsession/URLSessionConfiguration.h"
#include "platform/urlsession/URLSessionDataTask.h"
#include "platform/urlsession/URLSessionDelegate.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace vorel::platform {

class SessionEngine : public std::enable_shared_from_this<SessionEngine> {
public:
    // Starts the transfer thread. `delegateQueue` is borrowed until
    // invalidateAndCancel() returns.
    SessionEngine(
        URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate, DispatchQueue& queue);
    ~SessionEngine();
    SessionEngine(const SessionEngine&) = delete;
    SessionEngine& operator=(const SessionEngine&) = delete;

    std::shared_ptr<URLSessionDataTask> makeTask(const MutableURLRequest& request);
    // Any thread; both do nothing after invalidation.
    void resumeTask(std::shared_ptr<URLSessionDataTask> task);
    void cancelTask(std::shared_ptr<URLSessionDataTask> task);
    // See URLSession::invalidateAndCancel.
    void invalidateAndCancel();

    struct Transfer;

private:
    // Queues `command` for the transfer thread; dropped once invalidated.
    void post(std::function<void()> command);
    void run();
    void runCommands();
    void readMessages();
    // Fails the transfers past their total or idle time-out.
    void expireTransfers();
    long pollWaitMilliseconds() const;

    void start(std::shared_ptr<URLSessionDataTask> task);
    void cancel(const std::shared_ptr<URLSessionDataTask>& task);
    void stop();
    void beginHop(Transfer&);
    void connect(Transfer&);
    void askResponseDecision(Transfer&);
    void onChallengeAnswered(uint64_t id, uint64_t generation, URLSessionAuthChallengeDisposition);
    void onResponseAnswered(uint64_t id, uint64_t generation, URLSessionResponseDisposition);
    void onRedirectAnswered(uint64_t id, uint64_t generation, std::optional<MutableURLRequest>);
    void onDataConsumed(uint64_t id, size_t size);
    void onTransferDone(Transfer&, CURLcode);
    void finishWithCurlCode(Transfer&, CURLcode);
    void resumeReceiving(Transfer&);
    void complete(Transfer&, std::optional<URLError>);
    void postCompletion(std::shared_ptr<URLSessionDataTask> task, std::optional<URLError>);
    Transfer* findTransfer(uint64_t id, uint64_t generation);

    // Called by libcurl's callbacks, inside curl_multi_perform.
    friend struct TransferCallbacks;
    bool onHeadersComplete(Transfer&);
    void deliverData(Transfer&, const char* bytes, size_t size);

    const URLSessionConfiguration m_configuration;
    std::shared_ptr<URLSessionDelegate> m_delegate;
    DispatchQueue& m_delegateQueue;
    CurlMulti m_multi;
    std::atomic<uint64_t> m_nextIdentifier { 1 };

    std::mutex m_commandMutex;
    std::deque<std::function<void()>> m_commands;
    bool m_acceptingCommands { true };

    // Transfer thread only.
    std::map<uint64_t, std::shared_ptr<URLSessionDataTask>> m_suspended;
    std::map<uint64_t, std::unique_ptr<Transfer>> m_transfers;
    bool m_stopped { false };

    std::mutex m_invalidateMutex;
    std::thread m_thread;
};

} // namespace vorel::platform
