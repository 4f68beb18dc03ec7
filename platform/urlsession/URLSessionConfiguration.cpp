// Session configuration; the only logic is keeping the time-out meaningful.
#include "platform/urlsession/URLSessionConfiguration.h"

namespace vorel::platform {

void URLSessionConfiguration::setTimeoutIntervalForRequest(double seconds)
{
    // `!(seconds > 0)` also catches NaN.
    m_timeoutIntervalForRequest = !(seconds > 0) ? defaultTimeoutInterval : seconds;
}

} // namespace vorel::platform
