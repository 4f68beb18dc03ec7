// The names of HTTP cache files: every URL maps to one relative file name
// below the cache folder, readable enough to find by eye ("http/host/img/a.png")
// and safe on any file system. Bytes that file systems refuse, and dots and
// blanks where they would make hidden, dot-dot or trailing names, become '#'
// and two hex digits; empty segments become "#/"; a directory URL ends in
// "#index"; a query follows "#/" (as its MD5 when it is 32 characters or
// longer). '#' itself never appears in a URL's path or query, so no URL's name
// collides with these markers or with the "#header" and "#temp" files beside
// a body. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

enum class EscapeMode {
    Component = 1, // every '/' escaped: a scheme, a host, a query
    Path = 2, // '/' kept as the folder separator
};

// `text` with the bytes above escaped as "#XX" (upper-case hex).
std::string escapePathComponent(std::string_view text, EscapeMode mode);

struct CacheFileName {
    // The name of the body file, query included.
    std::string full;
    // The name without the query: what preload folders, packages and bundle
    // assets are searched for.
    std::string pathPart;
};

// The cache name of `url`; empty names when it does not parse. Scheme and host
// compare without case, dot segments are resolved, the fragment takes no part.
CacheFileName makeCacheFileName(std::string_view url);

// The text after the last '/', empty when there is none.
std::string fileName(std::string_view path);
// The text up to and including the last '/', empty when there is none.
std::string dirName(std::string_view name);

} // namespace vorel
