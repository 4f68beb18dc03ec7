// UTF-8 and UTF-16 conversion as the runtime's script bridge and text input use
// it. UTF-8 sequence lengths follow the lead byte alone (0x00-0xBF 1, 0xC0-0xDF
// 2, 0xE0-0xEF 3, 0xF0-0xF7 4, 0xF8-0xFB 5, 0xFC-0xFD 6, 0xFE-0xFF 1), so any
// byte string converts without failing. Thread-safe.
//
// A length of -1 means "up to the first NUL" (a zero unit for UTF-16).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorel {

// Number of UTF-8 sequences in `text`. With n = -1 the text ends at its NUL; a
// NUL inside a sequence ends the count. With a count, a sequence is counted
// only when it ends at n bytes or before.
size_t utf8Length(const char* text, ptrdiff_t n = -1);
// The code point of the sequence at `bytes`, stopping at a NUL inside it; a byte
// that is no lead byte gives itself masked with 0x7F.
uint32_t utf8DecodeChar(const char* bytes);
// The length (1-6) of `codePoint` in UTF-8; writes the bytes when `out` is not null.
int utf8EncodeChar(uint32_t codePoint, char* out);

// UTF-16 to UTF-8. A surrogate pair becomes one code point; a high surrogate not
// followed by a low one is dropped; a low surrogate without a high one becomes
// U+FFFD. Returns a NUL-terminated block; `outLength` (may be null) gets its
// length without the NUL.
std::unique_ptr<char[]> utf16ToUtf8(const char16_t* units, ptrdiff_t n, size_t* outLength);
std::string utf16ToUtf8String(const char16_t* units, ptrdiff_t n);

// UTF-8 to UTF-16. Code points from 0x10000 become surrogate pairs; code points
// of 0x110000 and above, and surrogate code points, are dropped; a byte that is
// no lead byte becomes one unit masked with 0x7F. A non-NUL byte never becomes a
// zero unit (which would cut the text short): the stray byte 0x80 and sequences
// that decode to 0 become U+FFFD instead. A NUL inside a sequence ends the text;
// with a count, a sequence that would cross the end is not read.
// Returns a NUL-terminated block; `outCount` (may be null) gets its unit count.
std::unique_ptr<char16_t[]> utf8ToUtf16(const char* text, ptrdiff_t n, size_t* outCount);

// `text` itself when it has at most `maxUnits` UTF-16 units, else its longest
// prefix of at most `maxUnits` units that does not split a composed character
// sequence (an emoji, a letter with combining marks). `text` is UTF-8; the
// count is in UTF-16 units, as script strings count.
std::string truncateToComposedCharacters(std::string_view text, size_t maxUnits);
// What of an edit fits a length limit: the longest start of `inserted` that,
// put in place of UTF-16 units [location, location + length) of `text`, keeps
// the text within `maxUnits` units, cut without splitting a composed character
// sequence (read together with the text before it). All of `inserted` when it
// fits; nothing when the rest of the text fills `maxUnits` (the rest is never
// cut). `text` is WTF-8, `inserted` UTF-8; a range past the end is held to it.
std::string insertionWithinLength(
    std::string_view text, size_t location, size_t length, std::string_view inserted, size_t maxUnits);

} // namespace vorel
