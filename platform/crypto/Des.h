// DES (FIPS 46-3) in ECB mode with PKCS#7 padding, on nettle. Not for
// security: it reads the channel configuration file, whose format fixes the
// cipher. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

using DesKey = std::array<uint8_t, 8>;

// The plain bytes of `cipher`, or nullopt when `cipher` is empty, not a whole
// number of 8-byte blocks, or its padding is not PKCS#7.
std::optional<std::string> desEcbPkcs7Decrypt(const DesKey& key, std::string_view cipher);
// `plain` padded to whole blocks (always at least one byte of padding) and enciphered.
std::string desEcbPkcs7Encrypt(const DesKey& key, std::string_view plain);

} // namespace vorel
