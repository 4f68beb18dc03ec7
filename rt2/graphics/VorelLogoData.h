// The runtime's logo as the build embeds it: a 539 x 259 RGBA PNG, drawn by
// rt2/graphics/logo/make_logo.py. The definition is generated at build time.
#pragma once

#include <cstdint>
#include <span>

namespace vorel {

// The PNG file's bytes; static storage, valid for the whole run.
std::span<const uint8_t> vorelLogoPng();

} // namespace vorel
