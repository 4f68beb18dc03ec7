// A received response. The expected length is worked out once, from the
// fields, the way HTTP/1.1 frames a body.
#include "platform/urlsession/HTTPURLResponse.h"

#include <charconv>

namespace vorel::platform {

// Stops at -1 on the first Transfer-Encoding field, before or after a Content-Length. Otherwise
// the first Content-Length decides and later ones are ignored.
static int64_t contentLengthOf(const HTTPHeaderFields& fields)
{
    std::optional<int64_t> length;
    for (const auto& [name, value] : fields) {
        if (equalHeaderNames(name, "Transfer-Encoding"))
            return -1;
        if (!length && equalHeaderNames(name, "Content-Length")) {
            int64_t parsed = -1;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
            // The whole value must be one non-negative number that fits: "42" gives 42, but "42,
            // 42", "-5" and "" give -1, which also blocks later fields.
            if (error == std::errc() && end == value.data() + value.size() && parsed >= 0)
                length = parsed;
            else
                length = -1;
        }
    }
    return length.value_or(-1);
}

// Members initialise in declaration order, so the length is read before `fields` is moved from.
// Keep m_expectedContentLength declared ahead of m_fields.
HTTPURLResponse::HTTPURLResponse(std::string url, int32_t statusCode, HTTPHeaderFields fields)
    : m_url(std::move(url))
    , m_statusCode(statusCode)
    , m_expectedContentLength(contentLengthOf(fields))
    , m_fields(std::move(fields))
{
}

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(std::string_view field) const
{
    for (const auto& [name, value] : m_fields) {
        if (equalHeaderNames(name, field))
            return value;
    }
    return std::nullopt;
}

} // namespace vorel::platform
