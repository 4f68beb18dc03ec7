// Texts from server replies as the SDK shows them: cut to a length a screen
// can show before they are laid out. Layout costs time by the character, on
// the thread that draws the game, so a reply's megabyte-long message would
// stop the game for seconds; nobody reads past a few hundred characters of a
// toast or a few thousand of a notice anyway.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorel {

// The longest toast and notice, in characters (UTF-16 units, "…" included).
inline constexpr size_t maxToastCharacters = 200;
inline constexpr size_t maxNoticeCharacters = 4000;

// `text` when it has at most `maxCharacters` UTF-16 units; else its longest
// start of whole characters (an emoji or a letter with its marks is never
// split) that leaves room for "…", followed by "…".
// REQUIRES: maxCharacters >= 1.
std::string textForDisplay(std::string_view text, size_t maxCharacters);

} // namespace vorel
