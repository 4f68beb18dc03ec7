/*
 * Connects the script class to the native socket through JavaScriptCore's C callbacks. The
 * constructor binds a new native socket to a new script object, and each method callback finds
 * that socket again from its `this` object, converts the arguments and forwards the call. Results
 * never come back through these callbacks: events reach the script through the listener passed to
 * open().
 */
#include "rt2/iOS/WebSocketBinding.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/iOS/FsBinding.h"
#include "rt2/iOS/WebSocket.h"

namespace vorel {

namespace {

// Spells out JavaScriptCore's function callback signature once. The unused marks are for close(),
// which reads no arguments.
#define WEBSOCKET_FUNCTION(name)                                                                                       \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef self, [[maybe_unused]] size_t argc,                     \
        [[maybe_unused]] const JSValueRef argv[], JSValueRef*)

WEBSOCKET_FUNCTION(open)
{
    if (WebSocket* socket = nativeOf<WebSocket>(self)) {
        Arguments args(ctx, argc, argv);
        socket->open(args.string(0), args.string(1), args.coreObject(2));
    }
    return JSValueMakeUndefined(ctx);
}

// A string goes as a text message; an ArrayBuffer or typed array as a binary
// message of all the bytes it views; anything else is ignored.
WEBSOCKET_FUNCTION(send)
{
    WebSocket* socket = nativeOf<WebSocket>(self);
    // The count is checked first because argument 0 is read directly below.
    if (!socket || argc < 1)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    if (JSValueIsString(ctx, args.value(0))) {
        socket->sendText(args.string(0));
    } else if (jsValueGetTypedArrayType(ctx, args.value(0)) != TypedArrayKind::None) {
        // The view covers only the part of the buffer that a typed array spans; sendBinary()
        // copies those bytes before it returns.
        TypedArrayView view = args.view(0);
        socket->sendBinary(static_cast<const uint8_t*>(view.data()), view.byteLength());
    }
    return JSValueMakeUndefined(ctx);
}

WEBSOCKET_FUNCTION(close)
{
    if (WebSocket* socket = nativeOf<WebSocket>(self))
        socket->close();
    return JSValueMakeUndefined(ctx);
}

#undef WEBSOCKET_FUNCTION

// JavaScriptCore reads the table up to the entry with a null name, so that entry must stay last.
const JSStaticFunction webSocketFunctions[] = {
    { "open", open, kJSPropertyAttributeNone },
    { "send", send, kJSPropertyAttributeNone },
    { "close", close, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

JSObjectRef constructWebSocket(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    // The script object's binding reference keeps the socket; ours goes here.
    ObjectRef<WebSocket> socket = WebSocket::create();
    // Must come before the local reference goes, since the binding is what keeps the socket alive
    // after this function returns.
    bindNewScriptObject(ctx, webSocketClass(), socket.get());
    return socket->scriptObject();
}

} // namespace

JSClassRef webSocketClass()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The static initializer runs on the first call only. The reference JSClassCreate returns is
    // kept for good, so every context registers the same class.
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "WebSocket";
        definition.staticFunctions = webSocketFunctions;
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

void registerWebSocketBinding(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    installJSConstructor(ctx, target, webSocketClass(), "WebSocket", constructWebSocket);
}

void registerFsAndWebSocket(JSContextRef ctx, JSObjectRef vorelNative)
{
    VOREL_ASSERT_MAIN_THREAD();
    registerFsBinding(ctx, vorelNative);
    registerWebSocketBinding(ctx, vorelNative);
}

} // namespace vorel
