// The page host: every operation goes to one member of the context (network,
// script engine, state). A context without the member needed does nothing,
// so that a document still parsing while the context stops cannot reach a
// member that is gone.
#include "rt2/core/HtmlPageHost.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/PageLoadListener.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/core/ScriptLoadCompletion.h"
#include "rt2/resources/Network.h"

namespace vorel {

void HtmlPageHost::loadScript(const std::string& url, std::unique_ptr<ScriptLoadCompletion> completion)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_context.network)
        return;
    auto request = std::make_unique<RequestInfo>();
    request->url = url;
    request->method = HttpMethodCode::CachedGet;
    m_context.network->request(std::move(request), std::make_unique<PageLoadListener>(std::move(completion)));
}

void HtmlPageHost::runScript(const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_context.scriptEngine)
        requireScriptFile(*m_context.scriptEngine, url);
}

void HtmlPageHost::runInlineScript(const std::string& text, const std::string& pageUrl, int line)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_context.scriptEngine)
        m_context.scriptEngine->loadScript(text, pageUrl, line);
}

void HtmlPageHost::postParseStep(std::function<void()> step)
{
    VOREL_ASSERT_MAIN_THREAD();
    AsyncTaskPool::postToMainThread(std::move(step));
}

void HtmlPageHost::documentFinished()
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSMethod(m_context.nativeObject.get(), "onHtmlLoaded");
    m_context.setState(RuntimeState::Starting);
}

// The document's messages are fixed texts with one "%s"; the argument is
// spliced in here rather than handing `format` to printf, so that no text of
// the page is ever read as a format.
void HtmlPageHost::logError(const char* format, const char* argument)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::string text = format ? format : "";
    if (size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, argument ? argument : "(null)");
    log(LogLevel::Error, "%s", text.c_str());
}

} // namespace vorel
