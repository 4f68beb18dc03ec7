// HttpTransport: the platform object that carries one HttpTask over the wire.
// The network manager's queue makes one per started transfer, through the
// factory it was given, and keeps it in an HttpTransportHolder until the task
// ends. Every transport callback into the task runs on the delegate queue the
// transport was given; pause, resume, cancel, abort and clean come from the
// main thread.
#pragma once

#include "platform/urlsession/DelegateQueue.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vorel {

class HttpTask;

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Opens the task's temporary file and starts the transfer; events reach
    // `task` on `queue`, ending in exactly one HttpTask::onFinish.
    // REQUIRES: `task` and `queue` outlive clean().
    virtual void download(HttpTask& task, platform::DelegateQueue& queue) = 0;
    // Stops the transfer quietly (no result), keeping what was received.
    virtual void pause() = 0;
    // Cancels the running data task without ending the transfer.
    virtual void cancel() = 0;
    // Continues a paused transfer, asking only for the bytes still missing.
    virtual void resume() = 0;
    // Ends the transfer with HttpTask::Aborted; nothing after it has ended.
    virtual void abort() = 0;
    // Stops everything and forgets the task; no task call follows its return.
    virtual void clean() = 0;
    // The expected length of the current response, 0 without one. May be
    // called from inside the transport's own callbacks into the task.
    virtual int64_t getTotalLength() const = 0;
};

// Makes the transport of one transfer.
using HttpTransportFactory = std::function<std::shared_ptr<HttpTransport>()>;

// Owns a task's transport; destroying the holder cleans the transport.
class HttpTransportHolder {
public:
    explicit HttpTransportHolder(std::shared_ptr<HttpTransport> transport)
        : m_transport(std::move(transport))
    {
    }
    ~HttpTransportHolder()
    {
        if (m_transport)
            m_transport->clean();
    }
    HttpTransportHolder(const HttpTransportHolder&) = delete;
    HttpTransportHolder& operator=(const HttpTransportHolder&) = delete;

    HttpTransport& transport() const { return *m_transport; }

private:
    std::shared_ptr<HttpTransport> m_transport;
};

} // namespace vorel
