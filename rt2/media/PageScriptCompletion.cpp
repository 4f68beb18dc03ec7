// The host's answer about one external page script, handed to the document.
#include "rt2/media/PageScriptCompletion.h"

#include "rt2/base/MainThread.h"
#include "rt2/resources/RequestInfo.h"

namespace vorel {

void PageScriptCompletion::onLoaded(const RequestInfo& request)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_document->scriptLoaded(request.url);
}

void PageScriptCompletion::onFailed(const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_document->scriptSkipped();
}

void PageScriptCompletion::onTimeout(const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_document->scriptSkipped();
}

} // namespace vorel
