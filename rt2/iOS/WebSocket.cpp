// State changes happen here, on the main thread; the listener only carries
// events across. Every path that ends the connection clears the listener's
// owner first, so a step still on its way finds nobody to call.
#include "rt2/iOS/WebSocket.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/iOS/WebSocketImpl.h"

#include <utility>

namespace vorel {

std::string fixWebSocketUrl(std::string url)
{
    size_t colon = url.find(':');
    if (colon == std::string::npos)
        colon = 0;
    size_t end = colon + 1;
    while (end < url.size() && (url[end] == '/' || url[end] == '\\'))
        ++end;
    // The min matters for an empty URL: colon is 0 and end is 1, past the size of 0, so the count
    // drops to 0 and the result is just "://".
    url.replace(colon, std::min(end, url.size()) - colon, "://");
    return url;
}

ObjectRef<WebSocket> WebSocket::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<WebSocket>(Adopt, new WebSocket);
}

WebSocket::~WebSocket()
{
    // Null once didClose() has run, so the owner's reference is released only once. The owner is
    // cleared before the close, so a step still queued cannot reach this object. The impl can
    // outlive it, because the client object holds a reference until the connection ends.
    if (WebSocketImpl* impl = std::exchange(m_impl, nullptr)) {
        impl->clearOwner();
        impl->close();
        impl->release();
    }
}

void WebSocket::open(const std::string& url, const std::string& protocols, const ObjectRef<CoreObject>& listener)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_listener.assign(listener.get());
    if (m_impl)
        return;
    m_impl = new WebSocketImpl(this);
    m_impl->connect(fixWebSocketUrl(url), protocols);
}

void WebSocket::sendText(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_impl)
        m_impl->sendText(text);
}

void WebSocket::sendBinary(const uint8_t* bytes, size_t length)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_impl)
        m_impl->sendBinary(bytes, length);
}

void WebSocket::close()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_readyState == Closing || m_readyState == Closed)
        return;
    // Set before the client is asked to close: an open event still queued then finds Closing and
    // is dropped by didOpen(), while messages keep arriving until the close event.
    m_readyState = Closing;
    if (m_impl)
        m_impl->close();
}

void WebSocket::didOpen()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_readyState != Connecting)
        return;
    // Set before the handler runs, so a close() made inside "onOpen" moves the state on to Closing
    // and is not overwritten afterwards.
    m_readyState = Open;
    callJSMethodById(ScriptValueType::Undefined, m_listener.get(), ScriptPropertyNameId::OnOpen, 0, nullptr);
}

void WebSocket::didReceiveMessage(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_readyState != Open && m_readyState != Closing)
        return;
    ScriptValue argument;
    argument.setString(text.data(), text.size(), false);
    callJSMethodById(ScriptValueType::Undefined, m_listener.get(), ScriptPropertyNameId::OnMsg, 1, &argument);
}

void WebSocket::didReceiveData(const std::string& bytes)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_readyState != Open && m_readyState != Closing)
        return;
    ScriptValue argument;
    // Copied: the script keeps the buffer.
    argument.setTypedArray(ScriptValueType::ArrayBuffer, const_cast<char*>(bytes.data()), bytes.size(), false);
    callJSMethodById(ScriptValueType::Undefined, m_listener.get(), ScriptPropertyNameId::OnMsg, 1, &argument);
}

void WebSocket::didFail(const std::string& description)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The state stays as it is here. The client object reports a failure as an error followed by a
    // close, and didClose() makes the change.
    if (m_readyState == Closed)
        return;
    callJSWithCString(m_listener.get(), ScriptPropertyNameId::OnError, description.c_str());
}

void WebSocket::didClose(int32_t code, const std::string& reason)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_readyState == Closed)
        return;
    // State and impl are settled before the script is called: inside "onClose", close() returns at
    // once and a send finds no impl. The step that called this holds its own reference, so the
    // release below cannot delete the impl under it.
    m_readyState = Closed;
    if (WebSocketImpl* impl = std::exchange(m_impl, nullptr)) {
        impl->clearOwner();
        impl->release();
    }
    // The listener stays pinned through its own handler, then goes.
    ScriptRef<CoreObject> listener = std::move(m_listener);
    // Code 1000 gives true as the third argument, 1006 gives false. The empty middle value
    // receives the reason below.
    ScriptValue arguments[3]
        = { ScriptValue::number(code), ScriptValue(), ScriptValue::boolean(code != abnormalClosure) };
    arguments[1].setString(reason.data(), reason.size(), false);
    callJSMethodById(ScriptValueType::Undefined, listener.get(), ScriptPropertyNameId::OnClose, 3, arguments);
}

} // namespace vorel
