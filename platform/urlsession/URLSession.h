// A stand-in for the platform's URL session: data tasks over HTTP and HTTPS on
// libcurl's multi interface, driven by one transfer thread per session, with
// every event reported to a delegate through a delegate queue.
//
// One thread per session (rather than one shared by all sessions) mirrors how
// the transport uses sessions, one per download: each session is isolated, its
// invalidation joins exactly its own thread, and no process-wide state exists.
// Only http and https URLs are fetched; certificate and host verification are
// always on; redirects are offered to the delegate hop by hop; GET replies go
// through the configuration's URL cache as HTTP caching allows.
#pragma once

#include "platform/foundation/DispatchQueue.h"
#include "platform/urlsession/URLSessionConfiguration.h"
#include "platform/urlsession/URLSessionDataTask.h"
#include "platform/urlsession/URLSessionDelegate.h"

#include <memory>

namespace vorel::platform {

class SessionEngine;

class URLSession {
public:
    // A session that holds `delegate` until it is invalidated and posts every
    // delegate call to `delegateQueue`.
    // REQUIRES: `delegateQueue` outlives the session's invalidation (the
    // destructor at the latest), and is not the thread that invalidates it
    // while that queue waits on the session.
    static std::unique_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration& configuration,
        std::shared_ptr<URLSessionDelegate> delegate, DispatchQueue& delegateQueue);

    // Invalidates and cancels.
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    // A new suspended task for `request`; resume() starts it. After
    // invalidation the task never runs. Any thread.
    std::shared_ptr<URLSessionDataTask> dataTaskWithRequest(const MutableURLRequest& request);

    // Cancels every task that has not completed (each completes with a
    // Cancelled error, posted to the delegate queue), joins the transfer
    // thread and releases the delegate. Idempotent. Any thread but the
    // transfer thread (which never runs caller code).
    void invalidateAndCancel();

    const URLSessionConfiguration& configuration() const { return m_configuration; }

private:
    URLSession(const URLSessionConfiguration&, std::shared_ptr<SessionEngine>);

    URLSessionConfiguration m_configuration;
    std::shared_ptr<SessionEngine> m_engine;
};

} // namespace vorel::platform
