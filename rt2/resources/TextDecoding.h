// Turns the bytes of a text file into UTF-8: byte-order marks, UTF-16 in either
// byte order, and named character sets. Any thread.
#pragma once

#include "rt2/base/DataBuffer.h"

#include <string_view>

namespace vorel {

// Converts `text` (bytes followed by a NUL, as the file reads give them) to
// UTF-8 in place. A UTF-8 mark is dropped; a UTF-16 mark selects UTF-16 whatever
// `charset` says; otherwise `charset` names the encoding (empty: UTF-8). An
// empty result leaves `text` empty. When the character set is unknown or the
// bytes do not decode, logs an error naming `path` and keeps the bytes as they are.
void decodeTextToUtf8(DataBuffer& text, std::string_view charset, std::string_view path);

} // namespace vorel
