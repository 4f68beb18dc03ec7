// MD5 (RFC 1321) on nettle. Not for security: the runtime uses it to turn long
// texts into short, fixed-length file names. Any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorel {

using Md5Digest = std::array<uint8_t, 16>;

// The digest of `size` bytes at `bytes` (may be null when size is 0).
Md5Digest md5(const void* bytes, size_t size);
// The digest of `text` as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view text);

} // namespace vorel
