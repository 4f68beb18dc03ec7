// The status line and header fields of one HTTP response, as a data task
// received them.
#pragma once

#include "platform/urlsession/MutableURLRequest.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel::platform {

class HTTPURLResponse {
public:
    HTTPURLResponse() = default;
    HTTPURLResponse(std::string url, int32_t statusCode, HTTPHeaderFields fields);

    // The URL this response answers (after any redirects followed).
    const std::string& url() const { return m_url; }
    int32_t statusCode() const { return m_statusCode; }
    // The body length the server announced in Content-Length, or -1 when it
    // gave none (or a transfer coding makes it meaningless).
    int64_t expectedContentLength() const { return m_expectedContentLength; }
    // Every header field in the order the server sent them, duplicates kept.
    const HTTPHeaderFields& allHeaderFields() const { return m_fields; }
    // The value of the first field named `field` (any case), or nullopt.
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;

private:
    std::string m_url;
    int32_t m_statusCode { 0 };
    int64_t m_expectedContentLength { -1 };
    HTTPHeaderFields m_fields;
};

} // namespace vorel::platform
