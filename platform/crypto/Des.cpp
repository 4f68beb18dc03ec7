// Parity bits are ignored, as the configuration's key is any 8 ASCII bytes.
#include "platform/crypto/Des.h"

#include <nettle/des.h>

namespace vorel {

namespace {

// One schedule serves both directions: nettle's des_encrypt and des_decrypt take the same context.
des_ctx contextFor(const DesKey& key)
{
    des_ctx context {};
    // A weak key still sets the schedule; the file format does not exclude them.
    des_set_key(&context, key.data());
    return context;
}

} // namespace

std::optional<std::string> desEcbPkcs7Decrypt(const DesKey& key, std::string_view cipher)
{
    // nettle takes whole blocks only, and the padding is read from the last byte, so there must be
    // one.
    if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0)
        return std::nullopt;
    des_ctx context = contextFor(key);
    std::string plain(cipher.size(), '\0');
    des_decrypt(&context, cipher.size(), reinterpret_cast<uint8_t*>(plain.data()),
        reinterpret_cast<const uint8_t*>(cipher.data()));
    const auto padding = static_cast<uint8_t>(plain.back());
    // At most 8, and the text holds at least 8 bytes, so the subtractions below cannot wrap.
    if (padding == 0 || padding > DES_BLOCK_SIZE)
        return std::nullopt;
    // With 16 bytes ending in 3, bytes 13 to 15 must all be 3, and 13 bytes remain. A lone block
    // of eight 8s gives an empty string, not nullopt.
    for (size_t i = plain.size() - padding; i < plain.size(); ++i) {
        if (static_cast<uint8_t>(plain[i]) != padding)
            return std::nullopt;
    }
    plain.resize(plain.size() - padding);
    return plain;
}

std::string desEcbPkcs7Encrypt(const DesKey& key, std::string_view plain)
{
    // 5 bytes gain 3 of value 3; 8 bytes gain a whole block of 8s, so the last byte always tells
    // decryption how much to drop.
    const size_t padding = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
    std::string padded(plain);
    padded.append(padding, static_cast<char>(padding));
    des_ctx context = contextFor(key);
    std::string cipher(padded.size(), '\0');
    des_encrypt(&context, padded.size(), reinterpret_cast<uint8_t*>(cipher.data()),
        reinterpret_cast<const uint8_t*>(padded.data()));
    return cipher;
}

} // namespace vorel
