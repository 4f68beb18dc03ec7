// A page script download and its document completion. The completion is called
// at most once: it is handed over on the first final call.
#include "rt2/core/PageLoadListener.h"

#include "rt2/base/MainThread.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/ScriptLoadCompletion.h"
#include "rt2/resources/RequestInfo.h"
#include "rt2/resources/ResourceCache.h"

namespace vorel {

PageLoadListener::PageLoadListener(std::unique_ptr<ScriptLoadCompletion> completion)
    : m_completion(std::move(completion))
{
    VOREL_ASSERT_MAIN_THREAD();
}

PageLoadListener::~PageLoadListener() = default;

void PageLoadListener::onSuccess(const RequestInfo& request, const std::string& localPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_status != 200) {
        onError(ResourceCache::makeErrorJson(request.url, localPath, m_status));
        return;
    }
    if (auto completion = std::move(m_completion))
        completion->onLoaded(request);
}

void PageLoadListener::onError(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    ExternalInterface::reportError(json);
    if (auto completion = std::move(m_completion))
        completion->onFailed(json);
}

void PageLoadListener::onTimeout(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    ExternalInterface::reportError(json);
    if (auto completion = std::move(m_completion))
        completion->onTimeout(json);
}

// Before: an abort reached no completion, so the document waited for the
// script for good. Now the parse goes on without it, as after a failure; the
// host hears nothing, since aborting was the runtime's own choice.
// Pinned by PageLoadListener.AbortLetsTheParseGoOn.
void PageLoadListener::onAbort()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (auto completion = std::move(m_completion))
        completion->onFailed("{}");
}

} // namespace vorel
