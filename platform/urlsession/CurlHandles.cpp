// libcurl wants curl_global_init before any other call and only once; doing it
// here lazily keeps the rest of the stand-in free of start-up ordering rules.
#include "platform/urlsession/CurlHandles.h"

#include <mutex>

namespace vorel::platform {

void ensureCurlInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace vorel::platform
