// WTF-8: UTF-8 that also carries lone UTF-16 surrogates (as the three-byte
// sequences ED A0 80 to ED BF BF), so that every script string round-trips
// through native code byte for byte: NULs stay, unpaired surrogates stay, and
// two different script strings never become one native string. Valid UTF-8 is
// valid WTF-8 with the same meaning. Thread-safe (no state).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

// The WTF-8 text of `count` UTF-16 units: pairs become one four-byte
// sequence, lone surrogates their own three-byte sequence.
std::string wtf8FromUtf16(const char16_t* units, size_t count);
// The UTF-16 units of WTF-8 `text`, NULs included. A byte that starts no
// valid sequence (a stray continuation byte, an overlong or cut-off sequence,
// a code point past U+10FFFF) becomes one U+FFFD.
std::u16string utf16FromWtf8(std::string_view text);
// The number of units utf16FromWtf8 gives for `text`, without making them.
size_t utf16LengthOfWtf8(std::string_view text);
// The byte offset in `text` where unit `units` of utf16FromWtf8(text)
// starts (the size of `text` past its end; the start of a pair for a unit
// inside it), without making the units.
size_t wtf8OffsetOfUtf16(std::string_view text, size_t units);

} // namespace vorel
