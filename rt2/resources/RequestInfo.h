// RequestInfo: what a caller fills to start a request through the network
// manager, which takes ownership of it for the life of the request.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/base/Json.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

// The method codes of RequestInfo::method: what is sent and where the body goes.
namespace HttpMethodCode {
constexpr int32_t CachedGet = 0; // GET through the HTTP cache, body to the cache file (or savePath)
constexpr int32_t FileGet = 1; // GET to a file (file downloads)
constexpr int32_t MemoryGet = 2; // GET, body in memory
constexpr int32_t Head = 3;
constexpr int32_t Post = 4; // POST with `body`
constexpr int32_t Upload = 5; // the file at `savePath` as a form upload
constexpr int32_t Put = 6; // PUT with `body`
constexpr int32_t Other = 7; // `methodName` with `body` (when not empty)
} // namespace HttpMethodCode

// The method code of a script's method text, compared without case: "get" 0,
// "post" 4, "head" 3, "put" 6, anything else 7 (sent by its name).
int32_t parseHttpMethod(std::string_view text);

// True for the codes whose body is written to a file (the cache file or savePath).
inline bool isFileMethod(int32_t method)
{
    return method == HttpMethodCode::CachedGet || method == HttpMethodCode::FileGet;
}

struct RequestInfo {
    // Replaced by the resolved absolute URL at submission, and by the target
    // of each redirect followed.
    std::string url;
    int32_t method { HttpMethodCode::CachedGet };
    // The method text for HttpMethodCode::Other ("delete", "PATCH", ...): sent
    // as named, the standard methods upper-cased as browsers do.
    std::string methodName;
    // Request header lines, each "Name: value".
    std::vector<std::string> headers;
    // Sent as the body for POST, PUT and other methods; the form fields (a JSON
    // object text) of an upload.
    DataBuffer body;
    // An in-memory response body is handed to the listener as bytes, not text.
    bool binary { false };
    // Idle time-out in milliseconds; 0 means the network manager's default.
    uint32_t timeout { 0 };
    // When set, the resource cache is neither consulted nor updated: the body
    // of a file method goes to this file; an upload sends this file.
    std::string savePath;
    // The form field name of an upload's file.
    std::string name;
    // Values kept for the caller; the network manager does not read them.
    std::unique_ptr<JsonDocument> extra;

    // Appends "name: value" for each member of the JSON object `text` whose
    // value is a string, in member order. Empty text, text that is no JSON
    // object and members of other types add nothing.
    static void setHeadersFromJson(RequestInfo& request, std::string_view text);
};

} // namespace vorel
