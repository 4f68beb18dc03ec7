// An address as it may be logged: without its query and fragment, which may
// carry names, device ids and signatures.
#pragma once

#include <string_view>

namespace vorel {

inline std::string_view addressWithoutQuery(std::string_view url)
{
    return url.substr(0, url.find_first_of("?#"));
}

} // namespace vorel
