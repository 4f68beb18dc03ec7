// Status: the names of the codes and the text a failed Status shows in logs.
#include "rt2/base/Status.h"

namespace vorel {

std::string_view statusCodeName(StatusCode code)
{
    switch (code) {
    case StatusCode::Ok:
        return "ok";
    case StatusCode::NotFound:
        return "not found";
    case StatusCode::InvalidArgument:
        return "invalid argument";
    case StatusCode::OutOfRange:
        return "out of range";
    case StatusCode::FailedPrecondition:
        return "failed precondition";
    case StatusCode::ResourceExhausted:
        return "resource exhausted";
    case StatusCode::DataLoss:
        return "data loss";
    case StatusCode::IOError:
        return "I/O error";
    }
    return "unknown";
}

std::string Status::toString() const
{
    std::string text(statusCodeName(m_code));
    if (!m_message.empty()) {
        text += ": ";
        text += m_message;
    }
    return text;
}

} // namespace vorel
