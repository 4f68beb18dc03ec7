/*
 * Turns each native transfer event into a method call on the script's callback object, wrapping
 * the arguments as script values first. The response body reaches the script's success handler
 * through onData(). A timeout takes the error path, so the script handles both failures in one
 * callback.
 */
#include "rt2/resources/FsUploadListener.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"

namespace vorel {

FsUploadListener::FsUploadListener(CoreObject& callback)
    : m_callback(&callback)
{
    VOREL_ASSERT_MAIN_THREAD();
}

void FsUploadListener::onData(const RequestInfo&, const uint8_t* bytes, uint64_t size, bool binary)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A null body becomes an empty buffer or string with its size forced to 0, so the length
    // cannot describe bytes that are not there.
    ScriptValue body;
    // Copied: the bytes are valid for this call only, the script keeps them.
    if (binary)
        body.setTypedArray(ScriptValueType::ArrayBuffer, const_cast<uint8_t*>(bytes), bytes ? size : 0, false);
    else
        body.setString(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? size : 0, false);
    callJSMethodById(ScriptValueType::Undefined, m_callback.get(), ScriptPropertyNameId::OnSuccess, 1, &body);
}

void FsUploadListener::onError(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSWithCString(m_callback.get(), ScriptPropertyNameId::OnError, json.c_str());
}

void FsUploadListener::onTimeout(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    onError(json);
}

void FsUploadListener::onHeader(const std::string& json, int32_t)
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSWithString(m_callback.get(), "onHeader", json);
}

void FsUploadListener::onProgress(int64_t loaded, int64_t total)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Both counts travel as doubles, which hold integers exactly only up to 2^53.
    ScriptValue arguments[2] = { ScriptValue::number(double(loaded)), ScriptValue::number(double(total)) };
    callJSMethod(ScriptValueType::Undefined, m_callback.get(), "onProgress", 2, arguments);
}

void FsUploadListener::onAbort()
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSMethod(m_callback.get(), "onAbort");
}

} // namespace vorel
