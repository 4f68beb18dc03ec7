// Conversion of text in a named character set to UTF-8, for text files read in
// the charset their server declared. Thread-safe.
#pragma once

#include <cstddef>

namespace vorel {

// `n` bytes in the IANA charset `charset` ("GBK", "ISO-8859-1", ...) converted
// to UTF-8. Returns a NUL-terminated block from malloc (the caller frees it) and
// its length without the NUL in `outLength` (may be null); null when `bytes` or
// `charset` is null, the name is unknown, or the bytes do not convert (an
// invalid or incomplete sequence).
char* convertCharsetToUtf8(const void* bytes, size_t n, size_t* outLength, const char* charset);

} // namespace vorel
