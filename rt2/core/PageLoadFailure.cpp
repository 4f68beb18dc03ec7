// The texts the host prints after "did not load: ".
#include "rt2/core/PageLoadFailure.h"

namespace vorel {

// The status appears only for the two causes where an answer began; a 200 cut off midway gives
// "the transfer failed after HTTP status 200".
std::string describePageLoadCause(const PageLoadFailure& failure)
{
    switch (failure.cause) {
    case PageLoadFailure::Cause::HttpStatus:
        return "HTTP status " + std::to_string(failure.status);
    case PageLoadFailure::Cause::NoConnection:
        return "the connection failed (no answer from the server)";
    case PageLoadFailure::Cause::BrokenTransfer:
        return "the transfer failed after HTTP status " + std::to_string(failure.status);
    case PageLoadFailure::Cause::TimedOut:
        return "the request timed out";
    }
    // Reached only by a value outside the four causes, since each case returns.
    return "unknown";
}

} // namespace vorel
