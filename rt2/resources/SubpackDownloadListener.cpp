/*
 * Forwards transfer events to methods of a script object. The status that onHeader stores decides
 * how onSuccess ends, so the header event has to arrive first; errors and timeouts share one
 * script method.
 */
#include "rt2/resources/SubpackDownloadListener.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/resources/RequestInfo.h"
#include "rt2/resources/ResourceCache.h"

namespace vorel {

SubpackDownloadListener::SubpackDownloadListener(CoreObject& callback)
    : m_callback(&callback)
{
    VOREL_ASSERT_MAIN_THREAD();
}

void SubpackDownloadListener::onSuccess(const RequestInfo& request, const std::string& localPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    // m_status starts at 0, so a completion with no header event before it goes to onError, as
    // does one whose status was 404.
    if (m_status != 200) {
        onError(ResourceCache::makeErrorJson(request.url, localPath, m_status));
        return;
    }
    callJSWithCString(m_callback.get(), ScriptPropertyNameId::OnSuccess, localPath.c_str());
}

void SubpackDownloadListener::onError(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSWithCString(m_callback.get(), ScriptPropertyNameId::OnError, json.c_str());
}

void SubpackDownloadListener::onTimeout(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    onError(json);
}

void SubpackDownloadListener::onProgress(int64_t loaded, int64_t total)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Script numbers are doubles, which hold integers exactly up to 2^53.
    ScriptValue arguments[2] = { ScriptValue::number(double(loaded)), ScriptValue::number(double(total)) };
    callJSMethod(ScriptValueType::Undefined, m_callback.get(), "onProgress", 2, arguments);
}

} // namespace vorel
