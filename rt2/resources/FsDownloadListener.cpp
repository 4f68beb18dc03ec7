/*
 * Turns the events of one download into method calls on the script object held by m_callback, with
 * m_quiet deciding which of them are passed on. onHeader stores the status that a quiet onSuccess
 * tests later, so the header has to arrive before the success. Timeouts, and the quiet form's bad
 * statuses and aborts, all leave through onError.
 */
#include "rt2/resources/FsDownloadListener.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/resources/RequestInfo.h"
#include "rt2/resources/ResourceCache.h"

namespace vorel {

FsDownloadListener::FsDownloadListener(CoreObject& callback, std::string virtualPath, bool quiet)
    : m_callback(&callback)
    , m_virtualPath(std::move(virtualPath))
    , m_quiet(quiet)
{
    VOREL_ASSERT_MAIN_THREAD();
}

void FsDownloadListener::onSuccess(const RequestInfo& request, const std::string& localPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    // m_status starts at 0, so a quiet success that no header preceded is also reported as an
    // error: 0 and 404 fail, 200 passes.
    if (m_quiet && m_status != 200) {
        onError(ResourceCache::makeErrorJson(request.url, localPath, m_status));
        return;
    }
    callJSWithStrings(m_callback.get(), ScriptPropertyNameId::OnSuccess, localPath, m_virtualPath);
}

void FsDownloadListener::onError(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSWithCString(m_callback.get(), ScriptPropertyNameId::OnError, json.c_str());
}

void FsDownloadListener::onTimeout(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    onError(json);
}

void FsDownloadListener::onHeader(const std::string& json, int32_t status)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_status = uint32_t(status);
    if (!m_quiet)
        callJSWithStringInt(m_callback.get(), "onHeader", json, status);
}

void FsDownloadListener::onProgress(int64_t loaded, int64_t total)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_quiet)
        return;
    ScriptValue arguments[2] = { ScriptValue::number(double(loaded)), ScriptValue::number(double(total)) };
    callJSMethod(ScriptValueType::Undefined, m_callback.get(), "onProgress", 2, arguments);
}

void FsDownloadListener::onAbort()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The quiet form sends the bare word abort here, not a JSON text.
    if (m_quiet)
        onError("abort");
    else
        callJSMethod(m_callback.get(), "onAbort");
}

} // namespace vorel
