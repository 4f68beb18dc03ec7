// The public face of a session; everything that moves lives in SessionEngine.
#include "platform/urlsession/URLSession.h"

#include "platform/urlsession/SessionEngine.h"

namespace vorel::platform {

// Creates the engine that does the session's work and forwards task creation and invalidation to
// it. Tasks hold the engine only weakly, so resume() and cancel() on a task do nothing once the
// engine is gone.
std::unique_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration& configuration,
    std::shared_ptr<URLSessionDelegate> delegate, DispatchQueue& delegateQueue)
{
    auto engine = std::make_shared<SessionEngine>(configuration, std::move(delegate), delegateQueue);
    return std::unique_ptr<URLSession>(new URLSession(configuration, std::move(engine)));
}

URLSession::URLSession(const URLSessionConfiguration& configuration, std::shared_ptr<SessionEngine> engine)
    : m_configuration(configuration)
    , m_engine(std::move(engine))
{
}

URLSession::~URLSession()
{
    // Harmless after an explicit invalidateAndCancel(), since the call is idempotent.
    m_engine->invalidateAndCancel();
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTaskWithRequest(const MutableURLRequest& request)
{
    return m_engine->makeTask(request);
}

void URLSession::invalidateAndCancel()
{
    m_engine->invalidateAndCancel();
}

} // namespace vorel::platform
