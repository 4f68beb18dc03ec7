// The requests that games make through vorel_native (loadResource,
// loadResourceSync and httpRequest): the RequestInfo built from a script's
// arguments.
// REQUIRES: main thread only (the body may be the engine's bytes).
#pragma once

#include "rt2/bindings/ScriptValue.h"
#include "rt2/resources/RequestInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorel {

enum class ScriptRequestKind {
    Resource, // loadResource and loadResourceSync: a GET goes through the HTTP cache
    Http, // httpRequest: a GET is made into memory, bypassing the cache
};

// The arguments of one script request, as the vorel_native binding converted them.
struct ScriptRequestArguments {
    std::string url;
    std::string_view method;
    std::string_view headers; // a JSON object text
    const ScriptValue* body { nullptr }; // a text or typed data; anything else sends no body
    bool binary { false };
    uint32_t timeout { 0 }; // milliseconds; 0: the network's default
};

// url as given (the network manager resolves it), the method code of the
// method text (httpRequest: a GET becomes a GET into memory), the string
// members of the header JSON, the body's bytes (a text up to its terminating
// NUL, typed data in full), the binary flag and the time-out.
std::unique_ptr<RequestInfo> makeScriptRequestInfo(const ScriptRequestArguments& arguments, ScriptRequestKind kind);

} // namespace vorel
