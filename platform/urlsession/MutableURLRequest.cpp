// The request value. Names and values are checked here, once, so the transfer
// code can hand them to libcurl verbatim without any chance of a forged line.
#include "platform/urlsession/MutableURLRequest.h"

#include <algorithm>
#include <cstring>

namespace vorel::platform {

bool isHTTPToken(std::string_view text)
{
    if (text.empty())
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= '0' && u <= '9')
            return true;
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
            return true;
        // strchr also matches the terminating NUL, so without the `u &&` test a zero byte would
        // pass as a token character.
        return u && std::strchr("!#$%&'*+-.^_`|~", u);
    });
}

bool equalHeaderNames(std::string_view a, std::string_view b)
{
    // Folds A to Z by hand so the result does not depend on the process locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool MutableURLRequest::setHTTPMethod(std::string method)
{
    if (!isHTTPToken(method))
        return false;
    m_method = std::move(method);
    return true;
}

std::optional<std::string> MutableURLRequest::valueForHTTPHeaderField(std::string_view field) const
{
    for (const auto& [name, value] : m_headers) {
        if (equalHeaderNames(name, field))
            return value;
    }
    return std::nullopt;
}

bool MutableURLRequest::setValueForHTTPHeaderField(std::string value, std::string_view field)
{
    // The explicit length 3 keeps the NUL in the search set; as a plain C string the literal would
    // end before it.
    if (!isHTTPToken(field) || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return false;
    for (auto& [name, existing] : m_headers) {
        if (equalHeaderNames(name, field)) {
            // Only the value changes: the field keeps its position and the spelling of the name it
            // was first set with.
            existing = std::move(value);
            return true;
        }
    }
    m_headers.emplace_back(std::string(field), std::move(value));
    return true;
}

void MutableURLRequest::removeHTTPHeaderField(std::string_view field)
{
    std::erase_if(m_headers, [&](const auto& header) { return equalHeaderNames(header.first, field); });
}

void MutableURLRequest::setHTTPBody(std::vector<uint8_t> body)
{
    m_body = std::move(body);
    // At most one body source is set at a time, and setHTTPBodyFile does the reverse.
    m_bodyFile.clear();
}

void MutableURLRequest::setHTTPBodyFile(std::string path)
{
    m_bodyFile = std::move(path);
    m_body.reset();
}

// Leaves hasBody() false, unlike setHTTPBody with an empty vector, which still counts as a body.
void MutableURLRequest::removeBody()
{
    m_body.reset();
    m_bodyFile.clear();
}

} // namespace vorel::platform
