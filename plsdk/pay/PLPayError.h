// The error a payment hand-over reports: a domain, a code and the user
// info's "ErrorInfo" text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorel {

struct PLPayError {
    std::string domain;
    int64_t code { 0 };
    std::optional<std::string> errorInfo;
};

} // namespace vorel
