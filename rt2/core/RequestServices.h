// RequestServices: the game's requests of vorel_native (loadResource,
// loadResourceSync, httpRequest, abortNetworkTask), on the network manager.
// RuntimeServices::requestServices() hands it out.
// REQUIRES: main thread only, inside a script call.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptValue.h"

#include <cstdint>
#include <string>

namespace vorel {

// The request of the seven-argument forms of loadResource, loadResourceSync
// and httpRequest.
struct NativeRequest {
    std::string url;
    std::string method;
    std::string headers; // JSON text
    ScriptValue body; // text or typed data, borrowed for the call
    bool arrayBuffer { false }; // the response as an ArrayBuffer instead of text
    ObjectRef<CoreObject> listener;
    uint32_t timeout { 0 }; // milliseconds; 0: the network's default
};

class RequestServices {
public:
    RequestServices() = default;
    virtual ~RequestServices() = default;
    RequestServices(const RequestServices&) = delete;
    RequestServices& operator=(const RequestServices&) = delete;

    // A GET of `url`; the listener's handlers are called later.
    virtual void loadResource(const std::string& url, ObjectRef<CoreObject> listener) = 0;
    // Starts the request; its task id.
    virtual int32_t startNativeRequest(NativeRequest& request) = 0;
    // Runs the request to its end before returning.
    virtual void loadResourceSync(NativeRequest& request) = 0;
    virtual int32_t httpRequest(NativeRequest& request) = 0;
    virtual void abortNetworkTask(int32_t taskId) = 0;
};

} // namespace vorel
