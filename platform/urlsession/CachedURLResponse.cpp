// A stored reply; its cost counts what the stores really keep, so a reply
// with a tiny body but long header fields is not taken for free.
#include "platform/urlsession/CachedURLResponse.h"

namespace vorel::platform {

static uint64_t fieldsCost(const HTTPHeaderFields& fields)
{
    uint64_t cost = 0;
    for (const auto& [name, value] : fields)
        cost += name.size() + value.size() + 2;
    return cost;
}

uint64_t CachedURLResponse::cost() const
{
    return data.size() + response.url().size() + fieldsCost(response.allHeaderFields())
        + fieldsCost(varyingRequestFields);
}

} // namespace vorel::platform
