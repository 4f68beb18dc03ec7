// Session configuration: keeps the time-outs meaningful and resolves the
// shared cache late, so that sessions made before the application installs
// its cache use it too.
#include "platform/urlsession/URLSessionConfiguration.h"

#include "platform/urlsession/URLCache.h"

namespace vorel::platform {

void URLSessionConfiguration::setTimeoutIntervalForRequest(double seconds)
{
    // `!(seconds > 0)` also catches NaN.
    m_timeoutIntervalForRequest = !(seconds > 0) ? defaultTimeoutInterval : seconds;
}

void URLSessionConfiguration::setTimeoutIntervalForResource(double seconds)
{
    m_timeoutIntervalForResource = !(seconds > 0) ? defaultResourceTimeoutInterval : seconds;
}

std::shared_ptr<platform::URLCache> URLSessionConfiguration::URLCache() const
{
    return m_usesSharedURLCache ? platform::URLCache::sharedURLCache() : m_URLCache;
}

void URLSessionConfiguration::setURLCache(std::shared_ptr<platform::URLCache> cache)
{
    m_usesSharedURLCache = false;
    m_URLCache = std::move(cache);
}

} // namespace vorel::platform
