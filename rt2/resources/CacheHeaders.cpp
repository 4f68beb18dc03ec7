// Header files are read strictly: a file written by an older build, cut short
// by a crash before the rename that publishes it, or damaged on disk must not
// make a stale body look fresh or send validators that do not belong to it.
// Anything that is not a whole file of header lines ending with our response
// time is treated as no file at all, so the body is downloaded again and both
// files replaced (ResourceCacheTest.CorruptHeaderFilesAreReplaced).
#include "rt2/resources/CacheHeaders.h"

#include "rt2/resources/HttpDate.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace vorel {

namespace {

// A header file this large was not written by us.
constexpr size_t maxHeaderFileSize = 256 * 1024;

bool isTokenCharacter(unsigned char c)
{
    if (std::isalnum(c))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(std::string_view name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name) {
        if (!isTokenCharacter(c))
            return false;
    }
    return true;
}

// Field values: visible bytes, blanks and tabs, and bytes above 0x7F.
bool isFieldValue(std::string_view value)
{
    for (unsigned char c : value) {
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return false;
    }
    return true;
}

std::string trim(std::string_view text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(start, end - start));
}

std::string toLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool isDecimal(std::string_view text)
{
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

std::optional<HttpResponseHeader> parseCacheHeaders(std::string_view text)
{
    if (text.empty() || text.size() > maxHeaderFileSize || !text.ends_with("\r\n"))
        return std::nullopt;
    HttpResponseHeader headers;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        const std::string_view line = text.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)) || !isFieldValue(line))
            return std::nullopt;
        headers.addLine(line);
        start = end + 2;
    }
    if (!isDecimal(headers.get(responseTimeHeader)))
        return std::nullopt;
    return headers;
}

std::string formatCacheHeaders(const HttpResponseHeader& headers)
{
    std::string text;
    text.reserve(2048);
    for (const auto& [name, value] : headers) {
        if (!isToken(name) || !isFieldValue(value))
            continue;
        text += name;
        text += ": ";
        text += value;
        text += "\r\n";
    }
    return text;
}

int32_t getSavedResponseCode(const HttpResponseHeader& headers)
{
    if (headers.find(responseCodeHeader) == headers.end())
        return 200;
    return int32_t(std::atol(headers.get(responseCodeHeader).c_str()));
}

std::optional<int64_t> getHeaderTime(const HttpResponseHeader& headers, std::string_view name)
{
    if (headers.find(name) == headers.end())
        return std::nullopt;
    auto microseconds = parseHttpDate(headers.get(name));
    if (!microseconds)
        return std::nullopt;
    // Whole seconds, rounding towards the past for dates before the epoch too.
    int64_t seconds = *microseconds / 1000000;
    if (*microseconds % 1000000 < 0)
        --seconds;
    return seconds;
}

std::optional<int64_t> getSaveTime(const HttpResponseHeader& headers)
{
    if (headers.find(saveTimeHeader) == headers.end())
        return std::nullopt;
    return std::atoll(headers.get(saveTimeHeader).c_str());
}

CacheControlFlags getCacheControlFlags(const HttpResponseHeader& headers)
{
    CacheControlFlags result;
    if (headers.find("cache-control") != headers.end()) {
        result.present = true;
        const std::string value = headers.get("cache-control", true);
        size_t start = 0;
        while (start <= value.size()) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos)
                comma = value.size();
            const std::string_view item = std::string_view(value).substr(start, comma - start);
            const size_t equals = item.find('=');
            const std::string name = trim(item.substr(0, equals));
            if (name == "max-age" && equals != std::string_view::npos) {
                result.flags |= CacheControl::maxAge;
                const long age = std::strtol(std::string(item.substr(equals + 1)).c_str(), nullptr, 10);
                result.maxAge = int32_t(age < 0 ? 0 : age > INT32_MAX ? INT32_MAX : age);
            } else if (name == "must-revalidate") {
                result.flags |= CacheControl::mustRevalidate;
            } else if (name == "no-cache") {
                result.flags |= CacheControl::noCache;
            } else if (name == "no-store") {
                result.flags |= CacheControl::noStore;
            }
            start = comma + 1;
        }
    } else if (headers.find("pragma") != headers.end()) {
        result.present = true;
        if (headers.get("pragma", true) == "no-cache")
            result.flags |= CacheControl::pragmaNoCache;
    }
    return result;
}

std::string getContentCharset(const HttpResponseHeader& headers)
{
    const std::string type = headers.get("content-type");
    size_t start = type.find(';');
    while (start != std::string::npos) {
        ++start;
        const size_t end = type.find(';', start);
        const std::string_view parameter
            = std::string_view(type).substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t equals = parameter.find('=');
        if (equals != std::string_view::npos && toLower(trim(parameter.substr(0, equals))) == "charset") {
            std::string charset = trim(parameter.substr(equals + 1));
            // A quoted-string value ("utf-8" in quotes) names the same charset.
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
                charset = charset.substr(1, charset.size() - 2);
            return charset;
        }
        start = end;
    }
    return {};
}

} // namespace vorel
