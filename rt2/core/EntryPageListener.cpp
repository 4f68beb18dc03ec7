// The entry page's download and its outcome. The page's URL becomes the base
// of every relative resource name before the document sees the page, so that
// the page's scripts resolve against it.
#include "rt2/core/EntryPageListener.h"

#include "rt2/base/Json.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/core/DomParser.h"
#include "rt2/core/NativeContext.h"
#include "rt2/resources/Network.h"

#include <algorithm>
#include <limits>

namespace vorel {

void downloadEntryPage(NativeContext& context)
{
    // Without a network manager nothing is requested and no load error is reported.
    if (!context.network)
        return;
    auto request = std::make_unique<RequestInfo>();
    request->url = RuntimeOptions::get("Entry", "");
    request->method = HttpMethodCode::CachedGet;
    const int timeout = RuntimeOptions::getInt("loadingTimeout", 0);
    // Clamped before the cast because a negative option would wrap to a huge unsigned time-out; -1
    // becomes 0, the default.
    request->timeout = uint32_t(std::max(timeout, 0));
    context.network->request(std::move(request), std::make_unique<EntryPageListener>(context));
}

void EntryPageListener::onSuccess(const RequestInfo& request, const std::string& localPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A finished transfer can still carry an error page, so the status kept by onHeader() decides:
    // a 404 goes to fail() and the game never starts.
    if (m_status != 200) {
        fail(PageLoadFailure::Cause::HttpStatus, ResourceCache::makeErrorJson(request.url, localPath, m_status));
        return;
    }
    callJSWithString(m_context.nativeObject.get(), "launch", request.url);
    if (m_context.debugMode)
        log(LogLevel::Info, "game url: %s", request.url.c_str());
    m_context.startGameWithUrl(request.url);
    // Comes last, after the script launch and the game URL; without a document those two steps
    // still happen.
    if (m_context.domParser)
        m_context.domParser->parseFile(request.url, localPath);
}

void EntryPageListener::onError(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A status arrived when the answer began; without one there was no answer.
    fail(m_status ? PageLoadFailure::Cause::BrokenTransfer : PageLoadFailure::Cause::NoConnection, json);
}

void EntryPageListener::onTimeout(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The cause is TimedOut even when a status had already arrived, unlike in onError().
    fail(PageLoadFailure::Cause::TimedOut, json);
}

void EntryPageListener::fail(PageLoadFailure::Cause cause, const std::string& json)
{
    // These defaults stand when the error text is not a JSON object or a member has another type;
    // the raw text is still passed on below.
    std::string url;
    int64_t code = 0;
    if (std::optional<JsonDocument> error = parseJson(json); error && error->IsObject()) {
        if (auto found = error->FindMember("url"); found != error->MemberEnd() && found->value.IsString())
            url = found->value.GetString();
        // Only an integer counts: a code of "404" as text or 3.5 leaves 0.
        if (auto found = error->FindMember("code"); found != error->MemberEnd() && found->value.IsInt64())
            code = found->value.GetInt64();
    }
    // The 64-bit code is clamped to fit %d, so 5000000000 is logged as 2147483647.
    if (cause != PageLoadFailure::Cause::TimedOut)
        log(LogLevel::Error, "Downloading %s FAILED. errorCode: %d", url.c_str(),
            int(std::clamp<int64_t>(code, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    // m_status is still 0 here when no header arrived.
    m_context.reportLoadError({ url, cause, m_status }, json);
}

} // namespace vorel
