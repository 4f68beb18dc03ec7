// The script class "WebSocket" of vorel_native: `new WebSocket()` makes a
// vorel::WebSocket; its methods are open(url, protocols, listener), send(data)
// and close(), each returning undefined and doing nothing on an object
// without a native peer.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

// The class, made once per process.
JSClassRef webSocketClass();
// Installs the constructor "WebSocket" on `target`.
void registerWebSocketBinding(JSContextRef ctx, JSObjectRef target);
// The module registration of the fs object and the WebSocket class on `vorelNative`.
void registerFsAndWebSocket(JSContextRef ctx, JSObjectRef vorelNative);

} // namespace vorel
