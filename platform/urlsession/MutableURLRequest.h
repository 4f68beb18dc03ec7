// What a data task sends: URL, method, header fields, an optional body (bytes
// in memory or the content of a file) and the idle time-out. A plain value:
// copy it freely; a session takes its own copy when a task is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel::platform {

using HTTPHeaderFields = std::vector<std::pair<std::string, std::string>>;

class MutableURLRequest {
public:
    MutableURLRequest() = default;
    explicit MutableURLRequest(std::string url)
        : m_url(std::move(url))
    {
    }

    const std::string& url() const { return m_url; }
    void setURL(std::string url) { m_url = std::move(url); }

    // "GET" unless set. Sent exactly as given.
    const std::string& HTTPMethod() const { return m_method; }
    // Returns false and keeps the old method when `method` is not an HTTP token.
    bool setHTTPMethod(std::string method);

    // Header fields in the order they were first set.
    const HTTPHeaderFields& allHTTPHeaderFields() const { return m_headers; }
    // The value of the first field named `field` (any case), or nullopt.
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
    // Sets a field, replacing the value of an existing one of that name (any
    // case) in place. Returns false and changes nothing when the name is not an
    // HTTP token or the value holds CR, LF or NUL (they would forge headers).
    bool setValueForHTTPHeaderField(std::string value, std::string_view field);
    void removeHTTPHeaderField(std::string_view field);

    // The body, sent as the request content; an empty body still sends
    // "Content-Length: 0". Setting it clears a body file.
    const std::optional<std::vector<uint8_t>>& HTTPBody() const { return m_body; }
    void setHTTPBody(std::vector<uint8_t> body);
    // A file whose content is sent as the body (uploads). Setting it clears the
    // in-memory body. Opened when the task starts; a file that cannot be read
    // fails the task.
    const std::string& HTTPBodyFile() const { return m_bodyFile; }
    void setHTTPBodyFile(std::string path);
    bool hasBody() const { return m_body || !m_bodyFile.empty(); }
    void removeBody();

    // Seconds without any data moving before the task fails as timed out;
    // 0 (the default) or less means the session configuration's interval.
    double timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(double seconds) { m_timeoutInterval = seconds; }

private:
    std::string m_url;
    std::string m_method { "GET" };
    HTTPHeaderFields m_headers;
    std::optional<std::vector<uint8_t>> m_body;
    std::string m_bodyFile;
    double m_timeoutInterval { 0 };
};

// True for a non-empty HTTP token (RFC 9110 tchar).
bool isHTTPToken(std::string_view text);
// ASCII case-insensitive equality of header names.
bool equalHeaderNames(std::string_view a, std::string_view b);

} // namespace vorel::platform
