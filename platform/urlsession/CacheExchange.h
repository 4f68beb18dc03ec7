// What one hop of a task does with its session's URL cache, on the transfer
// thread: the look-up before the request goes out (a fresh kept reply answers
// it without the network; a stale one with validators makes it conditional),
// the 304 after which the kept reply answers after all, collecting the body
// of a storable reply, and keeping it once the task succeeded. A reply to an
// unsafe method (POST, PUT, DELETE, ...) drops what is kept for its URL.
#pragma once

#include "platform/urlsession/CachedURLResponse.h"
#include "platform/urlsession/MutableURLRequest.h"
#include "platform/urlsession/URLSessionConfiguration.h"

#include <memory>
#include <optional>

namespace vorel::platform {

class CacheExchange {
public:
    // A hop without a cache: every call does nothing.
    CacheExchange() = default;
    // Looks `request` up in `cache` (null: no cache) as `policy` says.
    CacheExchange(std::shared_ptr<URLCache> cache, URLRequestCachePolicy policy, const MutableURLRequest& request);

    // A fresh kept reply answers the request; nothing goes to the network.
    bool hasFreshResponse() const { return m_answersFromStore; }
    // The kept reply's response. REQUIRES: hasFreshResponse().
    const HTTPURLResponse& storedResponse() const { return m_stored->response; }
    // Fields to add to the request: the validators of the stale kept reply.
    const HTTPHeaderFields& conditionalHeaders() const { return m_conditionalHeaders; }

    // The hop's final response arrived. Returns the response the task
    // reports: the kept one, with the 304's fields, when a 304 revalidated
    // it; else `response` itself.
    HTTPURLResponse responseReceived(HTTPURLResponse response);
    // The body to deliver in place of the network's when the kept reply
    // answers (once; nullopt otherwise).
    std::optional<std::vector<uint8_t>> takeStoredBody();
    // A piece of the network's body.
    void bodyReceived(const char* bytes, size_t size);
    // The task completed without error: keeps the collected reply.
    void succeeded();

private:
    std::shared_ptr<URLCache> m_cache;
    MutableURLRequest m_request;
    bool m_cacheable { false };
    std::optional<CachedURLResponse> m_stored;
    bool m_answersFromStore { false };
    HTTPHeaderFields m_conditionalHeaders;
    // The reply being collected for the cache; dropped once it grows past
    // what the cache would keep.
    std::optional<CachedURLResponse> m_collecting;
};

} // namespace vorel::platform
