// The boot of a game package (runtime modes 1 and 2), run by the player's path
// step before the context's init: mounts the package named by option "Entry",
// sets the status-bar orientation that "game.json" asks for and fills the
// templates of option "wx.packHost".
// REQUIRES: main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorel {

class RuntimeServices;

// `services` sets the status-bar orientation.
void bootGamePackage(RuntimeServices& services);

// Replaces every occurrence of `pattern` in `text`, scanning on after each
// inserted replacement; the number of replacements. An empty pattern replaces nothing.
size_t replaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

} // namespace vorel
