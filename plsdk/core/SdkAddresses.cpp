// The one gate between addresses and the system opener or the SDK's web
// views. Before it, the box buttons of the user centre, the coupon centre and
// the booking list handed the login reply's box address to the opener as it
// was, and the web pages loaded any scheme (PLSuWebVC loaded "file:",
// "javascript:" and "data:" addresses from the server). Pinned by
// SdkAddressesTest.
#include "plsdk/core/SdkAddresses.h"

#include "platform/webkit/SystemOpener.h"
#include "platform/webkit/WebAddress.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "rt2/base/Log.h"

#include <cctype>
#include <string>

namespace vorel {

namespace {

void logRefusal(std::string_view who, const char* what, std::string_view url)
{
    const std::string_view logged = addressWithoutQuery(url);
    log(LogLevel::Warning, "%.*s: %s: %.*s", int(who.size()), who.data(), what, int(logged.size()), logged.data());
}

} // namespace

bool isWebAddress(std::string_view url)
{
    const std::string scheme = SystemOpener::schemeOf(url);
    if (scheme != "http" && scheme != "https")
        return false;
    const std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.size() < 3 || rest.substr(0, 2) != "//")
        return false;
    // A host must follow: not the end, a path, a query, a fragment or a
    // backslash (which browsers read as a slash).
    const char first = rest[2];
    return first != '/' && first != '?' && first != '#' && first != '\\'
        && !std::isspace(static_cast<unsigned char>(first));
}

bool openWebAddress(std::string_view url, std::string_view who)
{
    if (!isWebAddress(url)) {
        logRefusal(who, "not a web address, not opened", url);
        return false;
    }
    return SystemOpener::shared().openURL(url);
}

bool openGameBoxPage(std::string_view who)
{
    const std::optional<std::string> box = ShareVale::sharedInstance().iosWapBoxUrl();
    if (!box || box->empty()) {
        log(LogLevel::Warning, "%.*s: no game-box web address to open", int(who.size()), who.data());
        return false;
    }
    return openWebAddress(*box, who);
}

bool openBoxAppAddress(std::string_view address)
{
    const std::string& scheme = PLSdkContext::current().settings().boxAppScheme;
    if (scheme.empty() || SystemOpener::schemeOf(address) != SystemOpener::schemeOf(scheme + ":")) {
        logRefusal("PLQuickLoginView", "not the box app's address, not opened", address);
        return false;
    }
    SystemOpener& opener = SystemOpener::shared();
    return opener.canOpenURL(address) && opener.openURL(address);
}

bool mayLoadInSdkWebView(std::string_view url, std::string_view who)
{
    if (isWebAddress(url) || url == "about:blank")
        return true;
    logRefusal(who, "not a web address, not loaded", url);
    return false;
}

} // namespace vorel
