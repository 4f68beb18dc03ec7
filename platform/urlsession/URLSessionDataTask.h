// One request of a session, from creation (suspended) through resume to its one
// completion. Made by URLSession::dataTaskWithRequest; shared between the
// caller and the session until it completes.
#pragma once

#include "platform/urlsession/MutableURLRequest.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vorel::platform {

class SessionEngine;

class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
public:
    enum class State { Suspended, Running, Completed };

    URLSessionDataTask(std::weak_ptr<SessionEngine> engine, uint64_t identifier, MutableURLRequest request);
    URLSessionDataTask(const URLSessionDataTask&) = delete;
    URLSessionDataTask& operator=(const URLSessionDataTask&) = delete;

    // Starts a suspended task; nothing once it ran or its session is invalid.
    // Any thread.
    void resume();
    // Stops the task: a task that has not completed completes with a
    // Cancelled error (exactly once); a completed one is left alone. Any thread.
    void cancel();

    uint64_t taskIdentifier() const { return m_identifier; }
    // The request the task was made with (before any redirect).
    const MutableURLRequest& originalRequest() const { return m_originalRequest; }
    State state() const { return m_state.load(); }

private:
    friend class SessionEngine;
    void setState(State state) { m_state.store(state); }

    std::weak_ptr<SessionEngine> m_engine;
    const uint64_t m_identifier;
    const MutableURLRequest m_originalRequest;
    std::atomic<State> m_state { State::Suspended };
};

} // namespace vorel::platform
