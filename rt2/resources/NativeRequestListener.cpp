#include "rt2/resources/NativeRequestListener.h"

#include "rt2/bindings/BindingCalls.h"
#include "rt2/resources/RequestInfo.h"

namespace vorel {

NativeRequestListener::NativeRequestListener(std::string url, const ObjectRef<CoreObject>& target)
    : m_url(std::move(url))
    , m_target(target.get())
{
}

void NativeRequestListener::onSuccess(const RequestInfo& request, const std::string& localPath)
{
    callJSWithStrings(m_target.get(), ScriptPropertyNameId::OnSuccess, request.url, localPath);
}

void NativeRequestListener::onData(const RequestInfo& request, const uint8_t* bytes, uint64_t size, bool binary)
{
    ScriptValue arguments[2];
    arguments[0].setBorrowedString(request.url);
    if (binary) {
        // Copied: the bytes are valid for this call only, the script keeps the buffer.
        arguments[1].setTypedArray(ScriptValueType::ArrayBuffer, const_cast<uint8_t*>(bytes), bytes ? size : 0, false);
    } else {
        arguments[1].setString(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? size : 0, false);
    }
    callJSMethodById(ScriptValueType::Undefined, m_target.get(), ScriptPropertyNameId::OnSuccess, 2, arguments);
}

void NativeRequestListener::onError(const std::string& json)
{
    callJSWithCString(m_target.get(), ScriptPropertyNameId::OnError, json.c_str());
}

void NativeRequestListener::onTimeout(const std::string& json)
{
    callJSWithCString(m_target.get(), "onTimeout", json.c_str());
}

void NativeRequestListener::onHeader(const std::string& json, int32_t status)
{
    callJSWithStringInt(m_target.get(), "onHeader", json, status);
}

void NativeRequestListener::onAbort()
{
    callJSMethod(m_target.get(), "onAbort");
}

} // namespace vorel
