// HTTP caching as a private cache does it. Only the directives that change
// what this cache does are read; anything else in Cache-Control is ignored,
// and a directive that does not parse is read the cautious way (a bad
// max-age means stale, a bad Expires means expired).
#include "platform/urlsession/CachePolicyRules.h"

#include <algorithm>
#include <charconv>
#include <curl/curl.h>
#include <optional>
#include <string_view>

namespace vorel::platform {

namespace {

// RFC 9111 caps delta-seconds here.
constexpr double maxDeltaSeconds = 2147483648.0;

// An absent maxAge lets freshnessLifetime go on to Expires, while a maxAge of 0 ends the search
// there with a reply that is already stale.
struct CacheControl {
    bool noStore { false };
    bool noCache { false };
    std::optional<double> maxAge;
};

std::string_view trim(std::string_view text)
{
    const char* blanks = " \t";
    auto start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// Folds ASCII letters only, so the result does not depend on the locale.
std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return result;
}

// Calls `visit` with each trimmed, non-empty item of the comma-separated
// values of every field named `name`.
template <typename Visit> void forEachListItem(const HTTPHeaderFields& fields, std::string_view name, Visit visit)
{
    for (const auto& [field, value] : fields) {
        if (!equalHeaderNames(field, name))
            continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            // Without a comma, npos makes substr take all that is left and the loop ends after it.
            // Empty items are dropped: "a, ,b" visits "a" and "b".
            const size_t comma = rest.find(',');
            std::string_view item = trim(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            if (!item.empty())
                visit(item);
        }
    }
}

// Accepts bare or quoted digits and nothing around them: 60 and "60" both give 60, while -5 and
// 60s give nullopt.
std::optional<double> deltaSeconds(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The empty test is needed because from_chars stops at the end of an empty range too, which
    // would otherwise pass as 0. A number too big for 64 bits still has all its digits consumed,
    // so it gets past this check and is capped below.
    if (text.empty() || end != text.data() + text.size())
        return std::nullopt;
    return error == std::errc::result_out_of_range ? maxDeltaSeconds : std::min(double(value), maxDeltaSeconds);
}

// Repeated fields are read as one list, and when max-age occurs twice the last one wins.
CacheControl parseCacheControl(const HTTPHeaderFields& fields)
{
    CacheControl control;
    bool present = false;
    forEachListItem(fields, "Cache-Control", [&](std::string_view item) {
        present = true;
        const size_t equals = item.find('=');
        // Only the part before '=' is compared, so a no-cache that carries an argument counts as a
        // plain no-cache.
        const std::string name = lowered(trim(item.substr(0, equals)));
        if (name == "no-store")
            control.noStore = true;
        else if (name == "no-cache")
            control.noCache = true;
        else if (name == "max-age")
            control.maxAge
                = equals == std::string_view::npos ? 0 : deltaSeconds(trim(item.substr(equals + 1))).value_or(0);
    });
    if (!present) {
        forEachListItem(fields, "Pragma", [&](std::string_view item) {
            if (lowered(item) == "no-cache")
                control.noCache = true;
        });
    }
    return control;
}

std::optional<double> parseDate(const std::string& text)
{
    const time_t when = curl_getdate(text.c_str(), nullptr);
    if (when == -1)
        return std::nullopt;
    return double(when);
}

// A missing field and an unreadable date both give nullopt. Expires must tell these apart, so
// freshnessLifetime parses that one itself.
std::optional<double> dateField(const HTTPURLResponse& response, std::string_view name)
{
    auto value = response.valueForHTTPHeaderField(name);
    return value ? parseDate(*value) : std::nullopt;
}

std::optional<std::string> findField(const HTTPHeaderFields& fields, std::string_view name)
{
    for (const auto& [field, value] : fields) {
        if (equalHeaderNames(field, name))
            return value;
    }
    return std::nullopt;
}

bool variesOnEverything(const HTTPURLResponse& response)
{
    bool everything = false;
    forEachListItem(response.allHeaderFields(), "Vary", [&](std::string_view item) { everything |= item == "*"; });
    return everything;
}

} // namespace

// Without a '#', find returns npos and the whole URL is the key; "/a?b=1#top" becomes "/a?b=1".
std::string cacheKeyForURL(const std::string& url)
{
    return url.substr(0, url.find('#'));
}

bool isCacheableRequest(const MutableURLRequest& request)
{
    return request.HTTPMethod() == "GET" && !request.hasBody() && !request.valueForHTTPHeaderField("Range")
        && !parseCacheControl(request.allHTTPHeaderFields()).noStore;
}

// CacheExchange skips the look-up for such a request but may still keep a full reply to it. A 304
// is not kept, as isStorableResponse does not list that status.
bool isConditionalRequest(const MutableURLRequest& request)
{
    for (const char* name : { "If-None-Match", "If-Modified-Since", "If-Match", "If-Unmodified-Since", "If-Range" }) {
        if (request.valueForHTTPHeaderField(name))
            return true;
    }
    return false;
}

bool isStorableResponse(const HTTPURLResponse& response, double receivedAt)
{
    static constexpr int32_t cacheableByDefault[] = { 200, 203, 204, 404, 405, 410, 414, 501 };
    if (std::find(std::begin(cacheableByDefault), std::end(cacheableByDefault), response.statusCode())
        == std::end(cacheableByDefault))
        return false;
    if (parseCacheControl(response.allHeaderFields()).noStore || variesOnEverything(response))
        return false;
    // A lifetime of 0 is no obstacle when there is a validator: the reply is stale at once, but
    // conditionalHeaders can still turn the next request into a revalidation.
    return freshnessLifetime(response, receivedAt) > 0 || response.valueForHTTPHeaderField("ETag")
        || response.valueForHTTPHeaderField("Last-Modified");
}

// Fields the request lacks are left out rather than kept empty, and matchesVary relies on that to
// compare absence.
HTTPHeaderFields varyingRequestFields(const HTTPURLResponse& response, const MutableURLRequest& request)
{
    HTTPHeaderFields fields;
    forEachListItem(response.allHeaderFields(), "Vary", [&](std::string_view name) {
        if (auto value = request.valueForHTTPHeaderField(name))
            fields.emplace_back(std::string(name), std::move(*value));
    });
    return fields;
}

bool matchesVary(const CachedURLResponse& stored, const MutableURLRequest& request)
{
    bool matches = true;
    forEachListItem(stored.response.allHeaderFields(), "Vary", [&](std::string_view name) {
        // Two optionals are compared, so a field absent from both requests matches, while absent
        // against present but empty does not.
        matches = matches && name != "*"
            && request.valueForHTTPHeaderField(name) == findField(stored.varyingRequestFields, name);
    });
    return matches;
}

double freshnessLifetime(const HTTPURLResponse& response, double receivedAt)
{
    // max-age wins even when it is 0, so a later Expires cannot make such a reply fresh.
    if (auto maxAge = parseCacheControl(response.allHeaderFields()).maxAge)
        return *maxAge;
    const double date = dateField(response, "Date").value_or(receivedAt);
    if (auto expires = response.valueForHTTPHeaderField("Expires")) {
        auto when = parseDate(*expires);
        // An Expires before Date is clamped to 0, so the lifetime is never negative.
        return when ? std::max(0.0, *when - date) : 0;
    }
    // A reply last modified 10 days (864000 s) before its Date counts as fresh for 86400 s, one
    // day. A modification time at or after Date gives no estimate.
    if (auto modified = dateField(response, "Last-Modified"); modified && *modified < date)
        return (date - *modified) / 10;
    return 0;
}

// With Date 1000, storedAt 1010 and Age 30, the initial age is max(10, 30) = 30, and at now = 1100
// the result is 30 + 90 = 120. An Age that does not parse is ignored.
double currentAge(const CachedURLResponse& stored, double now)
{
    const double date = dateField(stored.response, "Date").value_or(stored.storedAt);
    double initialAge = std::max(0.0, stored.storedAt - date);
    if (auto age = stored.response.valueForHTTPHeaderField("Age")) {
        if (auto seconds = deltaSeconds(trim(*age)))
            initialAge = std::max(initialAge, *seconds);
    }
    // A wall clock set back does not make a reply younger than when stored.
    return initialAge + std::max(0.0, now - stored.storedAt);
}

bool isFresh(const CachedURLResponse& stored, const MutableURLRequest& request, double now)
{
    const CacheControl asked = parseCacheControl(request.allHTTPHeaderFields());
    if (asked.noCache || parseCacheControl(stored.response.allHeaderFields()).noCache)
        return false;
    // storedAt stands in for a missing Date here as it does in currentAge, so lifetime and age
    // count from the same moment.
    double lifetime = freshnessLifetime(stored.response, stored.storedAt);
    if (asked.maxAge)
        lifetime = std::min(lifetime, *asked.maxAge);
    // The comparison is strict, so a lifetime of 0 is not fresh even at age 0.
    return lifetime > currentAge(stored, now);
}

HTTPHeaderFields conditionalHeaders(const CachedURLResponse& stored)
{
    HTTPHeaderFields fields;
    if (auto etag = stored.response.valueForHTTPHeaderField("ETag"))
        fields.emplace_back("If-None-Match", std::move(*etag));
    if (auto modified = stored.response.valueForHTTPHeaderField("Last-Modified"))
        fields.emplace_back("If-Modified-Since", std::move(*modified));
    return fields;
}

CachedURLResponse updatedByNotModified(const CachedURLResponse& stored, const HTTPURLResponse& notModified)
{
    // These fields describe the stored body, which stays. A 304 brings no body, so taking its
    // values could make the headers contradict the data.
    auto isFraming = [](const std::string& name) {
        return equalHeaderNames(name, "Content-Length") || equalHeaderNames(name, "Transfer-Encoding")
            || equalHeaderNames(name, "Content-Encoding");
    };
    HTTPHeaderFields fields = stored.response.allHeaderFields();
    // Old fields are erased in a pass of their own before the new ones are appended. In a single
    // loop, a name the 304 carries twice would erase its own first value when the second came.
    for (const auto& [name, value] : notModified.allHeaderFields()) {
        if (!isFraming(name))
            std::erase_if(fields, [&](const auto& field) { return equalHeaderNames(field.first, name); });
    }
    for (const auto& field : notModified.allHeaderFields()) {
        if (!isFraming(field.first))
            fields.push_back(field);
    }
    // The copy keeps storedAt and the varying request fields as they were; this function does not
    // renew the time.
    CachedURLResponse updated = stored;
    updated.response = HTTPURLResponse(stored.response.url(), stored.response.statusCode(), std::move(fields));
    return updated;
}

// Redirects count as success here: a POST answered 303 drops the kept reply, one answered 404
// leaves it. Method names are compared case-sensitively.
bool invalidatesStoredResponse(const std::string& method, int32_t status)
{
    const bool safe = method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "TRACE";
    return !safe && status >= 200 && status < 400;
}

} // namespace vorel::platform
