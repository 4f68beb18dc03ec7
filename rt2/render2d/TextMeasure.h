// Measuring a line of 2D text in a face, and cutting a text to a width.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel {

class FontFace;
class CTLine;

// The width in pixels of the UTF-8 `text` set on one line in `face`.
float measureString(const FontFace& face, std::string_view text);

// The number of UTF-8 bytes of the longest prefix of `text` that fits in
// `maxWidth`, or -1 when the whole text fits (or has no characters). A cut
// falls only between composed character sequences, so it never splits a
// surrogate pair or a base character from its combining marks.
int32_t cutText(const FontFace& face, std::string_view text, float maxWidth);

// The UTF-8 `text` laid out on one line in `face`. Tabs, line feeds, form
// feeds and carriage returns are set as spaces, as a 2D canvas does.
CTLine layoutTextLine(const FontFace& face, std::string_view text);

} // namespace vorel
