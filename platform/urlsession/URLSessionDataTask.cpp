// A task handle: its commands go to the session's transfer thread, which owns
// all task state; the handle only mirrors the state for callers to read.
#include "platform/urlsession/URLSessionDataTask.h"

#include "platform/urlsession/SessionEngine.h"

namespace vorel::platform {

URLSessionDataTask::URLSessionDataTask(
    std::weak_ptr<SessionEngine> engine, uint64_t identifier, MutableURLRequest request)
    : m_engine(std::move(engine))
    , m_identifier(identifier)
    , m_originalRequest(std::move(request))
{
}

void URLSessionDataTask::resume()
{
    // The handle is shared with the session; hand it over by its owner's pointer.
    if (auto engine = m_engine.lock())
        engine->resumeTask(shared_from_this());
}

void URLSessionDataTask::cancel()
{
    if (auto engine = m_engine.lock())
        engine->cancelTask(shared_from_this());
}

} // namespace vorel::platform
