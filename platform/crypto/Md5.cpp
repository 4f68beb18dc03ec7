// A thin layer over nettle's MD5, so that callers need no nettle headers.
#include "platform/crypto/Md5.h"

#include <nettle/md5.h>

namespace vorel {

Md5Digest md5(const void* bytes, size_t size)
{
    md5_ctx context;
    md5_init(&context);
    if (size)
        md5_update(&context, size, static_cast<const uint8_t*>(bytes));
    Md5Digest digest;
    md5_digest(&context, digest.size(), digest.data());
    return digest;
}

std::string md5Hex(std::string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    const Md5Digest digest = md5(text.data(), text.size());
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    return hex;
}

} // namespace vorel
