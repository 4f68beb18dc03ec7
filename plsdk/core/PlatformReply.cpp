#include "plsdk/core/PlatformReply.h"

#include <algorithm>
#include <cctype>

namespace vorel {

namespace {

std::string mediaType(std::string_view contentType)
{
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    std::string lower(type);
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
    if (result.error)
        return result.error;
    if (!result.response)
        return URLError::make(URLErrorCode::BadServerResponse);
    const int32_t status = result.response->statusCode();
    if (status < 200 || status > 299)
        return URLError::make(
            URLErrorCode::BadServerResponse, "the server answered with status " + std::to_string(status));
    if (auto contentType = result.response->valueForHTTPHeaderField("Content-Type")) {
        const std::string type = mediaType(*contentType);
        if (std::find(accepted.begin(), accepted.end(), type) == accepted.end())
            return URLError::make(URLErrorCode::BadServerResponse, "unacceptable content type " + type);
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
