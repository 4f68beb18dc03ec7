// The "#header" file kept beside each HTTP cache body, and the facts the cache
// reads from it: the saved status, dates, the runtime's own save time and the
// Cache-Control flags. The file is text, one "Name: value" line per header,
// each ending in CR LF, in list order. Any thread.
#pragma once

#include "rt2/resources/HttpResponseHeader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// The runtime's own header lines.
inline constexpr const char* responseCodeHeader = "Vorel-Response-Code";
inline constexpr const char* responseTimeHeader = "Vorel-Response-Time";
inline constexpr const char* saveTimeHeader = "Vorel-Save-Time";

// The headers of a header file's text, or nullopt when the text is not one
// this cache wrote whole: empty, cut short, not text, a line that is no
// header, or without its response time. Such a file counts as absent.
std::optional<HttpResponseHeader> parseCacheHeaders(std::string_view text);
// The text of a header file. Pairs whose name or value could not be read back
// (line breaks, NUL, a name that is no HTTP token) are left out.
std::string formatCacheHeaders(const HttpResponseHeader& headers);

// "Vorel-Response-Code" as a number; 200 when absent.
int32_t getSavedResponseCode(const HttpResponseHeader& headers);
// The header `name` parsed as an HTTP date, in whole seconds since the epoch.
std::optional<int64_t> getHeaderTime(const HttpResponseHeader& headers, std::string_view name);
// "Vorel-Save-Time" as a number; nullopt when absent.
std::optional<int64_t> getSaveTime(const HttpResponseHeader& headers);

namespace CacheControl {
constexpr uint32_t noCache = 0x01;
constexpr uint32_t noStore = 0x02;
constexpr uint32_t maxAge = 0x10;
constexpr uint32_t mustRevalidate = 0x20;
constexpr uint32_t pragmaNoCache = 0x40;
} // namespace CacheControl

struct CacheControlFlags {
    uint32_t flags { 0 };
    int32_t maxAge { 0 }; // seconds, with CacheControl::maxAge
    bool present { false }; // Cache-Control or Pragma was sent
};

// The flags of "Cache-Control", else of "Pragma: no-cache".
CacheControlFlags getCacheControlFlags(const HttpResponseHeader& headers);

// The charset parameter of "Content-Type", empty when there is none.
std::string getContentCharset(const HttpResponseHeader& headers);

} // namespace vorel
