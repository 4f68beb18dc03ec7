// The error a URL-session task completes with: a code from the platform's
// URL-error domain (same numbers, so callers can test for -999 and -1001) and a
// readable description.
#pragma once

#include <cstdint>
#include <string>

namespace vorel::platform {

enum class URLErrorCode : int32_t {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    HTTPTooManyRedirects = -1007,
    BadServerResponse = -1011,
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,
    FileDoesNotExist = -1100,
    NoPermissionsToReadFile = -1102,
    DataLengthExceedsMaximum = -1103,
};

struct URLError {
    URLErrorCode code { URLErrorCode::Unknown };
    std::string description;

    // The error for `code` with its standard description.
    static URLError make(URLErrorCode code);
    // The error for `code` with a description naming what went wrong.
    static URLError make(URLErrorCode code, std::string description);
};

// A short English text for the code ("timed out", "cancelled", ...).
const char* describeURLErrorCode(URLErrorCode code);

} // namespace vorel::platform
