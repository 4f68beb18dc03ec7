// The custom font map: font family names that a game registered
// (nrSetCustomFont) and the font files they stand for. Text fields look their
// families up here before measuring and drawing.
// REQUIRES: main thread only; the map is process-wide and not locked.
#pragma once

#include <string>

namespace vorel {

// Maps `family` to `path`, replacing an earlier path.
void setCustomFont(const std::string& family, const std::string& path);
// The registered path of `family`, or null when it has none. Valid until the
// map next changes.
const std::string* findCustomFont(const std::string& family);
// The path of `family` when it is registered, else `family` itself.
const std::string& customFontPathOr(const std::string& family);
void clearCustomFonts();

} // namespace vorel
