// mapFontFamily: common Chinese Windows font families, as games name them,
// to the platform's families that draw the same style.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

// The platform family for `family`; any family the map does not name comes
// back unchanged.
std::string mapFontFamily(std::string_view family);

} // namespace vorel
