/*
 * Judges a finished transfer and then tidies its decoded body. platformReplyFailure() looks at the
 * transfer alone, before any parsing; cleanPlatformReply() then walks the parsed document and
 * rewrites its texts in place. Both report trouble as a URL error and success as nullopt, so a
 * caller can stop at the first failure.
 */
#include "plsdk/core/PlatformReply.h"

#include "rt2/base/ValidUtf8.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vorel {

namespace {

std::string mediaType(std::string_view contentType)
{
    // Without a ';' find() gives npos and substr() takes the whole text. "Application/JSON;
    // charset=utf-8" ends up as "application/json", so the accepted types must be given in lower
    // case.
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    std::string lower(type);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

} // namespace

platform::URLSessionConfiguration platformSessionConfiguration(const PlatformSettings& settings)
{
    auto configuration = platform::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.setTimeoutIntervalForResource(settings.requestDeadline);
    return configuration;
}

std::optional<platform::URLError> platformReplyFailure(
    const platform::DataTaskResult& result, std::initializer_list<std::string_view> accepted)
{
    using platform::URLError;
    using platform::URLErrorCode;
    // The transport error goes first, so its own code reaches the caller instead of the general
    // BadServerResponse.
    if (result.error)
        return result.error;
    if (!result.response)
        return URLError::make(URLErrorCode::BadServerResponse);
    const int32_t status = result.response->statusCode();
    if (status < 200 || status > 299)
        return URLError::make(
            URLErrorCode::BadServerResponse, "the server answered with status " + std::to_string(status));
    // A reply that names no content type passes; one that names an empty type is still compared
    // and refused unless accepted lists it.
    if (auto contentType = result.response->valueForHTTPHeaderField("Content-Type")) {
        const std::string type = mediaType(*contentType);
        if (std::find(accepted.begin(), accepted.end(), type) == accepted.end())
            return URLError::make(URLErrorCode::BadServerResponse, "unacceptable content type " + type);
    }
    return std::nullopt;
}

std::string validUtf8WithoutNul(std::string_view text)
{
    std::string clean = validUtf8(text);
    // NUL is valid UTF-8, so validUtf8() does not replace it and it has to be erased separately.
    std::erase(clean, '\0');
    return clean;
}

std::optional<platform::URLError> cleanPlatformReply(JsonDocument& reply)
{
    auto& allocator = reply.GetAllocator();
    // Returns false when the text is too long; replaces it when it needs it.
    auto clean = [&allocator](JsonValue& text) {
        // The limit applies to the text as received, 65536 bytes still passing. Cleaning may
        // lengthen it afterwards, since one invalid byte becomes the three bytes of U+FFFD.
        if (text.GetStringLength() > maxReplyTextBytes)
            return false;
        const std::string_view bytes(text.GetString(), text.GetStringLength());
        if (bytes.find('\0') != std::string_view::npos || !isValidUtf8(bytes)) {
            const std::string valid = validUtf8WithoutNul(bytes);
            // The allocator makes the document own a copy; `valid` is gone when this block ends.
            text.SetString(valid.data(), rapidjson::SizeType(valid.size()), allocator);
        }
        return true;
    };
    // Walked with a stack of its own: a reply may nest as deep as parseJson allows.
    std::vector<JsonValue*> pending { &reply };
    // The stored pointers stay good because the walk replaces only strings and never adds or
    // removes elements or members. Numbers, booleans and null pass untouched.
    while (!pending.empty()) {
        JsonValue& value = *pending.back();
        pending.pop_back();
        bool fits = true;
        if (value.IsString()) {
            fits = clean(value);
        } else if (value.IsArray()) {
            for (JsonValue& element : value.GetArray())
                pending.push_back(&element);
        } else if (value.IsObject()) {
            for (auto& member : value.GetObject()) {
                // Keys are cleaned as well as values; after one key is too long the rest are
                // skipped, as the whole reply is about to be refused.
                fits = fits && clean(member.name);
                pending.push_back(&member.value);
            }
        }
        if (!fits) {
            return platform::URLError::make(platform::URLErrorCode::BadServerResponse,
                "a text of the reply is longer than " + std::to_string(maxReplyTextBytes) + " bytes");
        }
    }
    return std::nullopt;
}

platform::URLError platformReplyWithoutValue()
{
    return platform::URLError::make(platform::URLErrorCode::BadServerResponse, "the reply gives no value");
}

std::string platformErrorForLog(const platform::URLError& error)
{
    return std::to_string(int32_t(error.code)) + " " + platform::describeURLErrorCode(error.code);
}

} // namespace vorel
