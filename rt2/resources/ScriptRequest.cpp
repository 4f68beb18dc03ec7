/*
 * Turns a script's converted arguments into a RequestInfo in one pass: the method text becomes a
 * code, which the request kind may then change, and headers, body and options are filled in after
 * it.
 */
#include "rt2/resources/ScriptRequest.h"

#include <cstring>

namespace vorel {

namespace {

// Leaves `buffer` as it was when there is nothing to send: a null pointer, a null text, typed data
// without bytes, or a value of another type.
void copyBody(const ScriptValue* body, DataBuffer& buffer)
{
    if (!body)
        return;
    if (body->type() == ScriptValueType::String) {
        // A null text stands for JS null: no body.
        if (const char* text = body->stringValue())
            buffer.copy(text, std::strlen(text));
        return;
    }
    if (isTypedScriptValueType(body->type()) && body->dataValue())
        buffer.copy(body->dataValue(), body->byteLength());
}

} // namespace

std::unique_ptr<RequestInfo> makeScriptRequestInfo(const ScriptRequestArguments& arguments, ScriptRequestKind kind)
{
    auto request = std::make_unique<RequestInfo>();
    request->url = arguments.url;
    request->method = parseHttpMethod(arguments.method);
    // Only the CachedGet code is swapped; every other method keeps its code for both kinds.
    if (kind == ScriptRequestKind::Http && request->method == HttpMethodCode::CachedGet)
        request->method = HttpMethodCode::MemoryGet;
    // The name is set only for this code, which stays Other even when the name becomes "GET".
    if (request->method == HttpMethodCode::Other) {
        // An empty method text is taken as the default method, as browsers do.
        request->methodName = arguments.method.empty() ? std::string("GET") : std::string(arguments.method);
    }
    RequestInfo::setHeadersFromJson(*request, arguments.headers);
    copyBody(arguments.body, request->body);
    request->binary = arguments.binary;
    request->timeout = arguments.timeout;
    return request;
}

} // namespace vorel
