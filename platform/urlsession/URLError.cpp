// Codes and texts of URL-session errors.
#include "platform/urlsession/URLError.h"

namespace vorel::platform {

// Turns error codes into fixed English texts and builds URLError values from them. The
// one-argument make() takes its description from this function, while the other keeps the caller's
// text. The returned pointer is to a string literal, so it stays valid for the whole run and must
// not be freed.
const char* describeURLErrorCode(URLErrorCode code)
{
    switch (code) {
    case URLErrorCode::Unknown:
        return "unknown error";
    case URLErrorCode::Cancelled:
        return "cancelled";
    case URLErrorCode::BadURL:
        return "bad URL";
    case URLErrorCode::TimedOut:
        return "the request timed out";
    case URLErrorCode::UnsupportedURL:
        return "unsupported URL";
    case URLErrorCode::CannotFindHost:
        return "cannot find host";
    case URLErrorCode::CannotConnectToHost:
        return "cannot connect to host";
    case URLErrorCode::NetworkConnectionLost:
        return "the network connection was lost";
    case URLErrorCode::HTTPTooManyRedirects:
        return "too many HTTP redirects";
    case URLErrorCode::BadServerResponse:
        return "the server sent a response that is not HTTP";
    case URLErrorCode::SecureConnectionFailed:
        return "a secure connection could not be made";
    case URLErrorCode::ServerCertificateUntrusted:
        return "the server certificate is not trusted";
    case URLErrorCode::FileDoesNotExist:
        return "the file does not exist";
    case URLErrorCode::NoPermissionsToReadFile:
        return "the file cannot be read";
    case URLErrorCode::DataLengthExceedsMaximum:
        return "the response body exceeds the allowed length";
    }
    // Reached by a value with no enumerator, such as -1006 cast to the enum; it reads the same as
    // Unknown.
    return "unknown error";
}

URLError URLError::make(URLErrorCode code)
{
    return { code, describeURLErrorCode(code) };
}

// The text is kept as given, even when empty; the standard description is not filled in.
URLError URLError::make(URLErrorCode code, std::string description)
{
    return { code, std::move(description) };
}

} // namespace vorel::platform
