/*
 * Starts the platform client for one socket and forwards sends and closes to it; events come back
 * through the inherited listener methods, which the client object calls on the context's script
 * queue.
 */
#include "rt2/iOS/WebSocketImpl.h"

#include "rt2/base/MainThread.h"
#include "rt2/base/Url.h"
#include "rt2/core/NativeContext.h"
#include "rt2/iOS/VorelWebSocketIOS.h"
#include "rt2/iOS/iOSNativeContext.h"

namespace vorel {

WebSocketImpl::WebSocketImpl(WebSocket* owner)
    : WebSocketListener(owner)
{
}

WebSocketImpl::~WebSocketImpl()
{
    // The client object holds a reference to this one until its connection ends, so by now it has
    // normally dropped its client and this close does nothing.
    if (m_client)
        m_client->destroy();
}

void WebSocketImpl::connect(const std::string& url, const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto* context = dynamic_cast<iOSNativeContext*>(currentNativeContext);
    if (m_client || !context || !context->jsQueue)
        return;
    platform::WebSocketConfiguration configuration;
    configuration.additionalTrustedCAFile = context->webSocketTrustedCAFile;
    m_client = VorelWebSocketIOS::initWithUrlWithWsAndQueue(
        percentEscapeUrl(url), this, *context->jsQueue, std::move(configuration));
    // Opened only once m_client is set.
    m_client->open();
}

void WebSocketImpl::close()
{
    if (m_client)
        m_client->close();
}

void WebSocketImpl::sendText(const std::string& text)
{
    if (m_client)
        m_client->sendMessage(text);
}

void WebSocketImpl::sendBinary(const uint8_t* bytes, size_t length)
{
    if (m_client)
        m_client->sendData(std::string(reinterpret_cast<const char*>(bytes), length));
}

} // namespace vorel
