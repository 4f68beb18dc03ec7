// The host's answer about one external page script, handed to the document.
#include "rt2/media/PageScriptCompletion.h"

#include "rt2/resources/RequestInfo.h"

namespace vorel {

void PageScriptCompletion::onLoaded(const RequestInfo& request)
{
    m_document->scriptLoaded(request.url);
}

void PageScriptCompletion::onFailed(const std::string&)
{
    m_document->scriptSkipped();
}

void PageScriptCompletion::onTimeout(const std::string&)
{
    m_document->scriptSkipped();
}

} // namespace vorel
