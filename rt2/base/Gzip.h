// gzip streams (RFC 1952) on zlib, with a bound on what either side may
// produce: a peer's reply must not be able to inflate into all the memory
// there is. Thread-safe.
#pragma once

#include "rt2/base/Status.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vorel {

// A gzip stream of `data`; ResourceExhausted when `data` is longer than
// `maxInputBytes`.
Result<std::string> gzipCompress(std::string_view data, size_t maxInputBytes);

// The bytes of the gzip stream `stream` (one member; trailing bytes after it
// are refused). DataLoss when it is not gzip, is damaged or ends early;
// ResourceExhausted when its content would exceed `maxOutputBytes`.
Result<std::string> gunzip(std::string_view stream, size_t maxOutputBytes);

} // namespace vorel
