// The cipher of enciphered game packages: RC4 over the whole file, with no
// header, length or check value. Stored packages depend on this exact format.
// Any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorel {

// XORs `size` bytes at `bytes` in place with the RC4 keystream of `key` (all of
// the key's bytes, in turn). Enciphering and deciphering are the same call.
// REQUIRES: key is not empty.
void rc4Transform(std::string_view key, uint8_t* bytes, uint64_t size);

} // namespace vorel
