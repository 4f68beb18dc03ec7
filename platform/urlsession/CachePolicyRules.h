// The HTTP caching rules (RFC 9111) a private cache follows, the parts this
// layer uses: which requests may be answered from a cache and which replies
// may be kept, how long a kept reply stays fresh, how a stale one is
// revalidated and updated by a 304, Vary matching, and which requests make a
// URL's kept reply obsolete. Pure functions of their arguments; times are
// seconds since 1970.
#pragma once

#include "platform/urlsession/CachedURLResponse.h"
#include "platform/urlsession/MutableURLRequest.h"

#include <string>

namespace vorel::platform {

// The key of a URL's reply: the URL without its fragment.
std::string cacheKeyForURL(const std::string& url);

// A GET without a body, a "Range" field or "no-store": a request a cache may
// answer and whose reply it may keep.
bool isCacheableRequest(const MutableURLRequest& request);
// The request carries validators of its own (If-None-Match and the like):
// its caller wants the server's answer, 304 included, so no stored reply
// answers it.
bool isConditionalRequest(const MutableURLRequest& request);

// A reply to a cacheable request that may be kept: a status cacheable by
// default (200, 203, 204, 404, 405, 410, 414, 501), no "no-store", no
// "Vary: *", and either a freshness lifetime or a validator (ETag,
// Last-Modified) to revalidate it with. `receivedAt` stands for a missing
// Date.
bool isStorableResponse(const HTTPURLResponse& response, double receivedAt);

// The values `request` has for the fields `response`'s Vary names.
HTTPHeaderFields varyingRequestFields(const HTTPURLResponse& response, const MutableURLRequest& request);
// `request` has the same values (or the same absence) for the fields the
// stored reply's Vary names as the request it was stored for.
bool matchesVary(const CachedURLResponse& stored, const MutableURLRequest& request);

// How long the reply is fresh after it was generated: Cache-Control max-age,
// else Expires − Date, else 10 % of Date − Last-Modified, else 0. A missing
// Date is taken as `receivedAt`; an Expires that does not parse means 0.
double freshnessLifetime(const HTTPURLResponse& response, double receivedAt);
// The stored reply's age at `now`: its age when stored (the larger of the
// Age field and storedAt − Date) plus the time since.
double currentAge(const CachedURLResponse& stored, double now);
// The stored reply may answer `request` at `now` without asking the server:
// younger than its freshness lifetime, and neither the reply nor the request
// says "no-cache" (or the request "max-age=0").
bool isFresh(const CachedURLResponse& stored, const MutableURLRequest& request, double now);

// If-None-Match and If-Modified-Since from the stored reply's ETag and
// Last-Modified; empty when it has neither.
HTTPHeaderFields conditionalHeaders(const CachedURLResponse& stored);
// The stored reply after a 304 answered its revalidation: every field the
// 304 carries replaces the stored fields of that name (the framing fields
// Content-Length, Transfer-Encoding and Content-Encoding stay as stored);
// body and status stay.
CachedURLResponse updatedByNotModified(const CachedURLResponse& stored, const HTTPURLResponse& notModified);

// A reply to an unsafe method (POST, PUT, DELETE, ...) with a non-error
// status: whatever the cache keeps for that URL is obsolete.
bool invalidatesStoredResponse(const std::string& method, int32_t status);

} // namespace vorel::platform
