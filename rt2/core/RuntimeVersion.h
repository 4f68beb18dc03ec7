// The runtime's version as the embedding API reports it: the version text for
// kind 0 and the build text for kind 1.
#pragma once

#include <string_view>

namespace vorel {

inline constexpr std::string_view runtimeVersion = "1.1.2";
inline constexpr std::string_view runtimeBuildVersion = "24082931";

} // namespace vorel
