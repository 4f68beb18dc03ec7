/*
 * Keeps two replaceable callbacks and hands each request to the matching one. A setter overwrites
 * what was set before, and setting an empty function brings back the logging branch. Requests are
 * not queued, so one made too early is not repeated once an opener arrives.
 */
#include "plsdk/ucenter/PLUcenterLinks.h"

#include "rt2/base/Log.h"

namespace vorel {

namespace {

// A function-local static is built on first use, so no start-up order has to be kept.
PLUcenterLinks::WebPageOpener& webPageOpener()
{
    static PLUcenterLinks::WebPageOpener opener;
    return opener;
}

PLUcenterLinks::URLOpener& urlOpener()
{
    static PLUcenterLinks::URLOpener opener;
    return opener;
}

} // namespace

void PLUcenterLinks::setWebPageOpener(WebPageOpener opener)
{
    webPageOpener() = std::move(opener);
}

void PLUcenterLinks::setURLOpener(URLOpener opener)
{
    urlOpener() = std::move(opener);
}

void PLUcenterLinks::openWebPage(UINavigationController* navigation, const std::string& name, const std::string& url)
{
    if (!webPageOpener()) {
        log(LogLevel::Error, "PLUcenterLinks: no web page screen to open a page in");
        return;
    }
    webPageOpener()(navigation, name, url);
}

void PLUcenterLinks::openURL(const std::string& url)
{
    if (!urlOpener()) {
        log(LogLevel::Error, "PLUcenterLinks: no opener for addresses");
        return;
    }
    urlOpener()(url);
}

} // namespace vorel
