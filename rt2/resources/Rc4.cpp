// RC4 comes from nettle. Its key schedule takes at most 256 key bytes; the
// schedule only ever uses key[i % length] for i below 256, so a longer key is
// cut to 256 bytes without changing the keystream.
#include "rt2/resources/Rc4.h"

#include "rt2/base/Assert.h"

#include <algorithm>
#include <nettle/arcfour.h>

namespace vorel {

void rc4Transform(std::string_view key, uint8_t* bytes, uint64_t size)
{
    VOREL_ASSERT(!key.empty() && "rc4Transform() needs a key; plain packages skip the cipher");
    arcfour_ctx context;
    const size_t keyLength = std::min<size_t>(key.size(), ARCFOUR_MAX_KEY_SIZE);
    arcfour_set_key(&context, keyLength, reinterpret_cast<const uint8_t*>(key.data()));
    arcfour_crypt(&context, size, bytes, bytes);
}

} // namespace vorel
