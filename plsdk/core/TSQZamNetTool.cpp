/*
 * Sends form requests and passes each reply to a success or a failure callback. A post by path
 * gets the base URL in front and goes on to the general request, which turns the parameters into
 * text, puts it in the body or the query and starts a task on the client's one session. When the
 * task completes, the transfer is checked first, then the body is parsed, then its texts are
 * cleaned; a failure at one step skips the later ones.
 */
#include "plsdk/core/TSQZamNetTool.h"

#include "plsdk/core/PLSdkContext.h"
#include "rt2/base/Log.h"
#include "rt2/base/Url.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vorel {

namespace {

// The order of the tests matters: IsNumber holds for integers too, so they are taken out before it
// and keep all their digits, which a double cannot promise above 2^53.
std::string fieldText(const JsonValue& value)
{
    if (value.IsString())
        return std::string(value.GetString(), value.GetStringLength());
    if (value.IsBool())
        return value.GetBool() ? "1" : "0";
    if (value.IsNull())
        return {};
    if (value.IsInt64())
        return std::to_string(value.GetInt64());
    // Reached only by integers too big for int64, from 9223372036854775808 up.
    if (value.IsUint64())
        return std::to_string(value.GetUint64());
    if (value.IsNumber()) {
        char text[32];
        // 17 significant digits read back as the same double. The longest text, such as
        // -1.7976931348623157e+308, has 24 characters and fits.
        std::snprintf(text, sizeof text, "%.17g", value.GetDouble());
        return text;
    }
    return toJsonText(value);
}

} // namespace

TSQZamNetTool& TSQZamNetTool::sharedTool()
{
    return PLSdkContext::current().zamNetTool();
}

TSQZamNetTool::TSQZamNetTool(PLSdkContext& context)
    : m_context(context)
    , m_session(std::make_unique<platform::CompletionSession>(
          platformSessionConfiguration(context.settings()), context.mainQueue(), maxReplyBytes))
{
}

std::string TSQZamNetTool::formText(const JsonValue& parameters)
{
    // Without an object there are no fields: a POST then has an empty body and a GET keeps its URL
    // as it is.
    if (!parameters.IsObject())
        return {};
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& member : parameters.GetObject())
        fields.emplace_back(
            std::string(member.name.GetString(), member.name.GetStringLength()), fieldText(member.value));
    // Stable, so fields of the same name keep their order in the object. For example,
    // {"b":1,"a":"x&y"} becomes a=x%26y&b=1.
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [key, value] : fields) {
        if (!text.empty())
            text += '&';
        text += percentEncodeFormField(key);
        text += '=';
        text += percentEncodeFormField(value);
    }
    return text;
}

void TSQZamNetTool::PostWithURLStringParametersSuccessFailure(
    std::string_view path, const JsonValue& parameters, PlatformSuccess success, PlatformFailure failure)
{
    requestWithURLStringParametersMethodSuccessFailure(
        m_context.settings().baseURL + std::string(path), parameters, Post, std::move(success), std::move(failure));
}

void TSQZamNetTool::requestWithURLStringParametersMethodSuccessFailure(
    std::string_view url, const JsonValue& parameters, int method, PlatformSuccess success, PlatformFailure failure)
{
    if (method != Post && method != Get)
        return;
    // Made into text before the call returns, so the caller's JSON need not live until the reply.
    const std::string form = formText(parameters);
    platform::MutableURLRequest request { std::string(url) };
    if (method == Post) {
        request.setHTTPMethod("POST");
        request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
        request.setHTTPBody(std::vector<uint8_t>(form.begin(), form.end()));
    } else if (!form.empty()) {
        // A URL that has a query already is extended: y=2 added to "/a?x=1" gives "/a?x=1&y=2".
        request.setURL(std::string(url) + (url.find('?') == std::string_view::npos ? "?" : "&") + form);
    }
    auto task = m_session->dataTaskWithRequestCompletionHandler(
        request, [method, success = std::move(success), failure = std::move(failure)](platform::DataTaskResult result) {
            auto error
                = platformReplyFailure(result, { "application/json", "text/json", "text/javascript", "text/html" });
            std::optional<JsonDocument> reply;
            if (!error) {
                reply = parseJson(result.body);
                // A body of just "null" parses but holds no value, so it fails as unreadable text
                // does.
                if (!reply || reply->IsNull())
                    error = platformReplyWithoutValue();
                else
                    error = cleanPlatformReply(*reply);
            }
            if (error) {
                if (method == Post)
                    log(LogLevel::Warning, "error = %s", platformErrorForLog(*error).c_str());
                else
                    log(LogLevel::Warning, "%s", platformErrorForLog(*error).c_str());
                if (failure)
                    failure(*error);
                return;
            }
            if (success)
                success(*reply);
        });
    task->resume();
}

} // namespace vorel
