// Strict UTF-8 for text that comes from outside the runtime (the desktop's
// clipboard, the keyboard and input method, a server's reply). Unlike WTF-8
// (Wtf8.h), which carries lone surrogates so that script strings round-trip,
// such text must be valid UTF-8: each maximal ill-formed subsequence (a stray
// byte, an overlong or cut-off sequence, an encoded surrogate, a code point
// past U+10FFFF) becomes one U+FFFD, as decoders that follow the Unicode
// standard and the Encoding Standard do. Thread-safe (no state).
#pragma once

#include <string>
#include <string_view>

namespace vorel {

// Whether `text` is valid UTF-8 (NULs are).
bool isValidUtf8(std::string_view text);
// `text` with each maximal ill-formed subsequence replaced by U+FFFD.
std::string validUtf8(std::string_view text);

} // namespace vorel
