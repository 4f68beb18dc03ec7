/*
 * Forwards each outcome as one method call on the script object held by m_target, after asserting
 * the main thread. Success arrives by two routes that share the script's onSuccess: a file result
 * passes its path, an in-memory result passes the body itself.
 */
#include "rt2/resources/NativeRequestListener.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/resources/RequestInfo.h"

namespace vorel {

NativeRequestListener::NativeRequestListener(std::string url, const ObjectRef<CoreObject>& target)
    : m_url(std::move(url))
    , m_target(target.get())
{
    VOREL_ASSERT_MAIN_THREAD();
}

void NativeRequestListener::onSuccess(const RequestInfo& request, const std::string& localPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Network rewrites request.url when it resolves it or follows a saved redirect, so the script
    // may see a different URL from m_url.
    callJSWithStrings(m_target.get(), ScriptPropertyNameId::OnSuccess, request.url, localPath);
}

void NativeRequestListener::onData(const RequestInfo& request, const uint8_t* bytes, uint64_t size, bool binary)
{
    VOREL_ASSERT_MAIN_THREAD();
    ScriptValue arguments[2];
    // Borrowing works because the request outlives this local argument array.
    arguments[0].setBorrowedString(request.url);
    if (binary) {
        // Copied: the bytes are valid for this call only, the script keeps the buffer.
        arguments[1].setTypedArray(ScriptValueType::ArrayBuffer, const_cast<uint8_t*>(bytes), bytes ? size : 0, false);
    } else {
        // Null bytes force the length to 0, whatever size says.
        arguments[1].setString(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? size : 0, false);
    }
    callJSMethodById(ScriptValueType::Undefined, m_target.get(), ScriptPropertyNameId::OnSuccess, 2, arguments);
}

void NativeRequestListener::onError(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSWithCString(m_target.get(), ScriptPropertyNameId::OnError, json.c_str());
}

void NativeRequestListener::onTimeout(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSWithCString(m_target.get(), "onTimeout", json.c_str());
}

void NativeRequestListener::onHeader(const std::string& json, int32_t status)
{
    VOREL_ASSERT_MAIN_THREAD();
    // For a request served from the cache, Network passes 200 here, though no server answered.
    callJSWithStringInt(m_target.get(), "onHeader", json, status);
}

void NativeRequestListener::onAbort()
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSMethod(m_target.get(), "onAbort");
}

} // namespace vorel
