// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/"), "=" padding and
// no line breaks. Decoding skips every character outside the alphabet (padding,
// white space, stray bytes), so it never fails on its input; the strict decoder
// below is for peers whose replies must be exactly Base64. Thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// Writes the encoding of `n` bytes to `out` and a NUL after it when that fits.
// Returns the length written, or -1 when a group of four characters would not
// fit below `outCapacity` (the NUL must fit too).
ptrdiff_t base64Encode(const void* bytes, size_t n, char* out, size_t outCapacity);
// The encoding of `n` bytes; its length is ((n + 2) / 3) x 4.
std::string base64EncodeToString(const void* bytes, size_t n);

// Decodes `n` characters of `text` into `out`. Returns the number of bytes, or -1
// when they would not fit in `outCapacity`; ((n + 3) / 4) x 3 always suffices.
ptrdiff_t base64Decode(const char* text, size_t n, void* out, size_t outCapacity);
// The decoded bytes of `n` characters of `text`.
std::string base64DecodeToString(const char* text, size_t n);

// The encoding of `n` bytes broken into lines of 64 characters separated by
// CR LF (none after the last line), as the platform API's peers write it.
std::string base64EncodeWithLineBreaks(const void* bytes, size_t n);

// The bytes of `text` when it is exactly standard Base64: only alphabet
// characters, a length that is a multiple of four and at most two "=" at the
// end, with zero bits where padding cuts a group. Nullopt for anything else
// (line breaks, spaces and stray characters included).
std::optional<std::string> base64DecodeStrict(std::string_view text);

// The browser's btoa and atob on UTF-8 text. Encoding: the Base64 text of the
// bytes whose values are the text's code points, or the empty text when a code
// point is 256 or above. Decoding: each decoded byte b becomes the character
// U+00bb, written as UTF-8.
std::string btoaAtob(std::string_view text, bool encode);

} // namespace vorel
