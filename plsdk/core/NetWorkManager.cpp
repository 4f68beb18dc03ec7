/*
 * Sends JSON parameters as a scrambled POST and hands the decoded reply to one of two callbacks. A
 * request passes from the settings through the codec to the shared session; its completion handler
 * then checks the transfer, decodes the body and cleans the texts, in that order, and the first
 * error found decides the outcome. The session is configured once, while base URL, alphabet and
 * time-out are read anew for each request.
 */
#include "plsdk/core/NetWorkManager.h"

#include "plsdk/core/DecodeGzipBase64.h"
#include "plsdk/core/PLSdkContext.h"
#include "rt2/base/Log.h"

namespace vorel {

NetWorkManager& NetWorkManager::sharedInstance()
{
    return PLSdkContext::current().netWorkManager();
}

NetWorkManager::NetWorkManager(PLSdkContext& context)
    : m_context(context)
    , m_session(std::make_unique<platform::CompletionSession>(
          platformSessionConfiguration(context.settings()), context.mainQueue(), maxReplyBytes))
{
}

void NetWorkManager::PostCouponURLParametersSuccessFailure(
    std::string_view path, const JsonValue& parameters, PlatformSuccess success, PlatformFailure failure)
{
    POSTParametersSuccessFailure(
        m_context.settings().baseURL + std::string(path), parameters, std::move(success), std::move(failure));
}

void NetWorkManager::POSTParametersSuccessFailure(
    std::string_view url, const JsonValue& parameters, PlatformSuccess success, PlatformFailure failure)
{
    // The handler runs after this method has returned, so it carries its own copy of the alphabet
    // and decodes with the one that scrambled the request.
    const std::string alphabet = m_context.settings().keyAlphabet;
    platform::MutableURLRequest request { std::string(url) };
    request.setHTTPMethod("POST");
    request.setTimeoutInterval(m_context.settings().requestTimeout);
    request.setValueForHTTPHeaderField("text/html", "Content-Type");
    // A dictionary that cannot be written goes as an empty body: the server's
    // answer decides.
    std::string body = DecodeGzipBase64::codingJSON(parameters, alphabet).value_or(std::string());
    request.setHTTPBody(std::vector<uint8_t>(body.begin(), body.end()));

    auto task = m_session->dataTaskWithRequestCompletionHandler(request,
        [alphabet, success = std::move(success), failure = std::move(failure)](platform::DataTaskResult result) {
            auto error = platformReplyFailure(
                result, { "application/json", "text/html", "text/json", "text/javascript", "text/plain" });
            std::optional<JsonDocument> reply;
            if (!error) {
                reply = DecodeGzipBase64::decodingJSON(result.body, alphabet);
                // A body of JSON null decodes without an error but holds nothing for a caller to
                // read, so it is treated as a failure.
                if (!reply || reply->IsNull())
                    error = platformReplyWithoutValue();
                else
                    error = cleanPlatformReply(*reply);
            }
            // Without an error `reply` is sure to hold a document, which is why it is dereferenced
            // below without a test. It belongs to this handler, so a callback must copy what it
            // wants to keep.
            if (error) {
                log(LogLevel::Warning, "Platform request failed: %s", platformErrorForLog(*error).c_str());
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
