// PageLoadFailure: why the entry page of a web-page game did not load, kept
// by the context beside its error state so that the host can tell its user
// more than the state says.
#pragma once

#include <cstdint>
#include <string>

namespace vorel {

struct PageLoadFailure {
    enum class Cause {
        HttpStatus, // the server answered with `status`, not 200
        NoConnection, // no answer at all: refused, unreachable, no such host, TLS refused
        BrokenTransfer, // an answer with `status` began, but its transfer failed
        TimedOut, // the request's time-out passed
    };

    std::string url;
    Cause cause { Cause::NoConnection };
    int32_t status { 0 };
};

// The cause for a user, e.g. "HTTP status 404" or "the connection failed".
std::string describePageLoadCause(const PageLoadFailure& failure);

} // namespace vorel
