// Which addresses a web pay page may open: http and https only, with a host.
#pragma once

#include <string_view>

namespace vorel {

bool isPayWebAddress(std::string_view url);

} // namespace vorel
