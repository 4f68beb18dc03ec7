// One reply kept by a URL cache: the response with its whole body, when the
// cache stored it (or last revalidated it), and the values the request had
// for the header fields the response's Vary names (absent fields left out),
// which a later request must repeat to be answered by it.
#pragma once

#include "platform/urlsession/HTTPURLResponse.h"

#include <cstdint>
#include <vector>

namespace vorel::platform {

struct CachedURLResponse {
    HTTPURLResponse response;
    std::vector<uint8_t> data;
    // Seconds since 1970 on the cache's wall clock.
    double storedAt { 0 };
    HTTPHeaderFields varyingRequestFields;

    // The bytes the reply counts against a cache's capacity: body, URL and
    // header fields.
    uint64_t cost() const;
};

} // namespace vorel::platform
