// The HTTP caching rules on their own: which replies are kept, how long they
// stay fresh, which requests a kept reply may answer, Vary, revalidation and
// invalidation.
#include "platform/urlsession/CachePolicyRules.h"

#include <ctime>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

using namespace vorel::platform;

// Tue, 14 Nov 2023 22:13:20 GMT.
constexpr double storedAt = 1700000000;

// Turns seconds since the epoch into the date form HTTP header fields use. gmtime_r keeps the
// machine's time zone out of it, and the cast drops fractions of a second. For example, storedAt -
// 30 gives "Tue, 14 Nov 2023 22:12:50 GMT".
std::string httpDate(double seconds)
{
    const time_t when = time_t(seconds);
    std::tm parts {};
    gmtime_r(&when, &parts);
    // The text takes 29 characters and a terminating null. The size matters because strftime
    // leaves the buffer's contents unspecified when the result does not fit.
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// Makes an entry as if the reply had been kept at the fixed time, so the ages in the tables below
// count from there. The body and varyingRequestFields stay at their defaults; a test that needs
// them fills them in afterwards.
CachedURLResponse stored(int32_t status, HTTPHeaderFields fields)
{
    CachedURLResponse entry;
    entry.response = HTTPURLResponse("http://example.test/a", status, std::move(fields));
    entry.storedAt = storedAt;
    return entry;
}

// Every row asks two separate questions: may the reply be kept at the moment it arrives, and would
// it, once kept, still answer at `age`. The answers can differ: a no-store reply with max-age=60
// must not be kept, yet isFresh calls it fresh at 0 s because it weighs the lifetime alone.
TEST(URLCacheRules, ReplyHeadersDecideWhetherAndHowLongAReplyIsKept)
{
    const std::string date = httpDate(storedAt);
    // Rows come in pairs around a limit. With "Age: 30" and max-age=60, 29 s after storing makes
    // an age of 59 (fresh) and 31 s makes 61 (stale). A Date 30 s before storing adds to the age
    // the same way. Without a stated lifetime, a tenth of the time from Last-Modified to Date is
    // used: 1000 s gives 100 s, so 99 is fresh and 101 is not.
    struct {
        const char* name;
        int32_t status;
        HTTPHeaderFields fields;
        bool storable;
        double age; // seconds after storing
        bool fresh; // whether, once kept, it answers at `age` without the server
    } cases[] = {
        { "max-age, younger", 200, { { "Cache-Control", "max-age=60" } }, true, 59, true },
        { "max-age, at the limit", 200, { { "Cache-Control", "max-age=60" } }, true, 60, false },
        { "max-age in capitals among others", 200, { { "cache-control", "public, MAX-AGE=60" } }, true, 30, true },
        { "max-age with a Date", 200, { { "Date", date }, { "Cache-Control", "max-age=60" } }, true, 59, true },
        { "Date 30 s before storing", 200, { { "Date", httpDate(storedAt - 30) }, { "Cache-Control", "max-age=60" } },
            true, 31, false },
        { "Age field", 200, { { "Cache-Control", "max-age=60" }, { "Age", "30" } }, true, 29, true },
        { "Age field, past", 200, { { "Cache-Control", "max-age=60" }, { "Age", "30" } }, true, 31, false },
        { "max-age that does not parse", 200, { { "Cache-Control", "max-age=soon" } }, false, 0, false },
        { "no-store", 200, { { "Cache-Control", "no-store, max-age=60" } }, false, 0, true },
        { "no-cache", 200, { { "Cache-Control", "no-cache, max-age=60" } }, true, 0, false },
        { "Pragma no-cache without Cache-Control", 200,
            { { "Pragma", "no-cache" }, { "Expires", httpDate(storedAt + 100) } }, true, 0, false },
        { "Expires ahead", 200, { { "Date", date }, { "Expires", httpDate(storedAt + 100) } }, true, 99, true },
        { "Expires reached", 200, { { "Date", date }, { "Expires", httpDate(storedAt + 100) } }, true, 100, false },
        { "Expires that does not parse", 200, { { "Expires", "0" } }, false, 0, false },
        { "max-age wins over Expires", 200,
            { { "Cache-Control", "max-age=10" }, { "Expires", httpDate(storedAt + 100) } }, true, 11, false },
        { "heuristic: 10 % of 1000 s", 200, { { "Date", date }, { "Last-Modified", httpDate(storedAt - 1000) } }, true,
            99, true },
        { "heuristic, past", 200, { { "Date", date }, { "Last-Modified", httpDate(storedAt - 1000) } }, true, 101,
            false },
        { "ETag only", 200, { { "ETag", "\"v1\"" } }, true, 0, false },
        { "nothing to go by", 200, { { "Content-Type", "text/plain" } }, false, 0, false },
        { "Vary *", 200, { { "Cache-Control", "max-age=60" }, { "Vary", "*" } }, false, 0, true },
        { "Vary on a field", 200, { { "Cache-Control", "max-age=60" }, { "Vary", "Accept-Language" } }, true, 1, true },
        { "404 is cacheable by default", 404, { { "Cache-Control", "max-age=60" } }, true, 1, true },
        { "204 is cacheable by default", 204, { { "Cache-Control", "max-age=60" } }, true, 1, true },
        { "206 is not kept", 206, { { "Cache-Control", "max-age=60" } }, false, 0, true },
        { "redirects are not kept", 301, { { "Cache-Control", "max-age=60" } }, false, 0, true },
        { "server errors are not kept", 500, { { "Cache-Control", "max-age=60" } }, false, 0, true },
    };
    // The request has no fields of its own, so whatever isFresh answers here comes from the
    // reply's headers and the age.
    const MutableURLRequest request("http://example.test/a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CachedURLResponse entry = stored(c.status, c.fields);
        EXPECT_EQ(isStorableResponse(entry.response, storedAt), c.storable);
        // The limit itself counts as stale: under max-age=60 the reply answers at 59 s and no
        // longer at 60 s.
        EXPECT_EQ(isFresh(entry, request, storedAt + c.age), c.fresh);
    }
}

// The kept reply is the same in each row, 10 s old with a lifetime of 60 s, so a stale result can
// come only from the request's fields. A request's max-age=5 turns the 10 s old reply away, while
// max-age=20 accepts it.
TEST(URLCacheRules, TheRequestDecidesWhetherTheCacheMayAnswer)
{
    const CachedURLResponse entry = stored(200, { { "Cache-Control", "max-age=60" } });
    // The three answers do not follow from each other. HEAD, POST, Range and no-store rule the
    // cache out through isCacheableRequest while isFresh still says true, so a caller has to ask
    // both. A request with its own validator counts as cacheable and conditional at once.
    struct {
        const char* name;
        const char* method;
        HTTPHeaderFields fields;
        bool body;
        bool cacheable;
        bool conditional;
        bool fresh; // at 10 s
    } cases[] = {
        { "plain GET", "GET", {}, false, true, false, true },
        { "no-cache", "GET", { { "Cache-Control", "no-cache" } }, false, true, false, false },
        { "Pragma no-cache", "GET", { { "Pragma", "no-cache" } }, false, true, false, false },
        { "max-age=0", "GET", { { "Cache-Control", "max-age=0" } }, false, true, false, false },
        { "max-age below the age", "GET", { { "Cache-Control", "max-age=5" } }, false, true, false, false },
        { "max-age above the age", "GET", { { "Cache-Control", "max-age=20" } }, false, true, false, true },
        { "no-store", "GET", { { "Cache-Control", "no-store" } }, false, false, false, true },
        { "Range", "GET", { { "Range", "bytes=10-" } }, false, false, false, true },
        { "GET with a body", "GET", {}, true, false, false, true },
        { "HEAD", "HEAD", {}, false, false, false, true },
        { "POST", "POST", {}, true, false, false, true },
        { "own If-None-Match", "GET", { { "If-None-Match", "\"x\"" } }, false, true, true, true },
        { "own If-Modified-Since", "GET", { { "If-Modified-Since", httpDate(storedAt) } }, false, true, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MutableURLRequest request("http://example.test/a");
        // A method the request refused would leave the row testing a different request, so the
        // test stops here instead of going on.
        ASSERT_TRUE(request.setHTTPMethod(c.method));
        // The setter takes the value first and the name second, the reverse of the pairs in the
        // table.
        for (const auto& [name, value] : c.fields)
            ASSERT_TRUE(request.setValueForHTTPHeaderField(value, name));
        if (c.body)
            request.setHTTPBody({ 'x' });
        EXPECT_EQ(isCacheableRequest(request), c.cacheable);
        EXPECT_EQ(isConditionalRequest(request), c.conditional);
        // 10 s lies between the two max-age values tried in the table, 5 and 20, and well inside
        // the reply's own 60 s.
        EXPECT_EQ(isFresh(entry, request, storedAt + 10), c.fresh);
    }
}

// The reply varies on two fields, of which the first request sends one. The record keeps
// Accept-Language, leaves out X-Other because Vary does not name it, and has no entry for X-Mode
// because the request did not send it.
TEST(URLCacheRules, VaryMatchesTheStoredRequestsFields)
{
    CachedURLResponse entry = stored(200, { { "Cache-Control", "max-age=60" }, { "Vary", "Accept-Language, X-Mode" } });
    MutableURLRequest first("http://example.test/a");
    ASSERT_TRUE(first.setValueForHTTPHeaderField("en", "Accept-Language"));
    ASSERT_TRUE(first.setValueForHTTPHeaderField("none", "X-Other"));
    // matchesVary compares a new request with this record, not with the first request itself, so
    // it has to be filled before the entry is matched.
    entry.varyingRequestFields = varyingRequestFields(entry.response, first);
    EXPECT_EQ(entry.varyingRequestFields, (HTTPHeaderFields { { "Accept-Language", "en" } }));

    // A field's absence counts as a value: X-Mode was missing when the reply was stored, so a
    // request that sends it does not match. The same holds the other way round for a missing
    // Accept-Language.
    struct {
        const char* name;
        HTTPHeaderFields fields;
        bool matches;
    } cases[] = {
        { "same value, name in other case", { { "accept-language", "en" } }, true },
        { "an unvaried field differs", { { "Accept-Language", "en" }, { "X-Other", "1" } }, true },
        { "other value", { { "Accept-Language", "fr" } }, false },
        { "field missing", {}, false },
        { "a field absent before is present", { { "Accept-Language", "en" }, { "X-Mode", "1" } }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MutableURLRequest request("http://example.test/a");
        for (const auto& [name, value] : c.fields)
            ASSERT_TRUE(request.setValueForHTTPHeaderField(value, name));
        EXPECT_EQ(matchesVary(entry, request), c.matches);
    }
}

// Follows an entry through a revalidation: its validators become request fields, then the 304's
// fields are merged into the entry while status, body and body length stay those of the kept
// reply.
TEST(URLCacheRules, RevalidationSendsTheValidatorsAndA304UpdatesTheFields)
{
    const std::string modified = httpDate(storedAt - 1000);
    CachedURLResponse entry = stored(200,
        { { "ETag", "\"v1\"" }, { "Last-Modified", modified }, { "Cache-Control", "max-age=0" },
            { "Content-Length", "5" }, { "X-Kept", "1" } });
    entry.data = { 'h', 'e', 'l', 'l', 'o' };
    // Both validators are sent when both are known, copied as the server wrote them: the ETag with
    // its quotes and the date as the same text.
    EXPECT_EQ(conditionalHeaders(entry),
        (HTTPHeaderFields { { "If-None-Match", "\"v1\"" }, { "If-Modified-Since", modified } }));
    // Without an ETag or Last-Modified there is nothing to ask a conditional question with, so the
    // result is empty.
    EXPECT_TRUE(conditionalHeaders(stored(200, { { "Cache-Control", "max-age=60" } })).empty());

    // The lower-case name checks that the new lifetime replaces the old one whatever its case. The
    // Content-Length of 0 describes the 304's own empty body.
    const HTTPURLResponse notModified("http://example.test/a", 304,
        { { "ETag", "\"v2\"" }, { "cache-control", "max-age=60" }, { "Content-Length", "0" } });
    const CachedURLResponse updated = updatedByNotModified(entry, notModified);
    EXPECT_EQ(updated.response.statusCode(), 200);
    EXPECT_EQ(updated.response.valueForHTTPHeaderField("ETag"), "\"v2\"");
    EXPECT_EQ(updated.response.valueForHTTPHeaderField("Cache-Control"), "max-age=60");
    // Taking over the 304's length of 0 would contradict the five bytes of "hello" that are still
    // kept.
    EXPECT_EQ(updated.response.valueForHTTPHeaderField("Content-Length"), "5");
    EXPECT_EQ(updated.response.expectedContentLength(), 5);
    EXPECT_EQ(updated.response.valueForHTTPHeaderField("X-Kept"), "1");
    EXPECT_EQ(updated.response.valueForHTTPHeaderField("Last-Modified"), modified);
    EXPECT_EQ(updated.data, entry.data);
}

// A kept reply is dropped when a method that may change the resource succeeds, where a 303
// redirect counts as success too. After a 404 or 500 it stays, and GET, HEAD and OPTIONS leave it
// alone even with a 200.
TEST(URLCacheRules, UnsafeMethodsWithASuccessInvalidate)
{
    struct {
        const char* method;
        int32_t status;
        bool invalidates;
    } cases[] = {
        { "POST", 200, true },
        { "PUT", 201, true },
        { "DELETE", 204, true },
        { "PATCH", 303, true },
        { "POST", 404, false },
        { "POST", 500, false },
        { "GET", 200, false },
        { "HEAD", 200, false },
        { "OPTIONS", 200, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.status);
        EXPECT_EQ(invalidatesStoredResponse(c.method, c.status), c.invalidates);
    }
}

// The fragment is not sent to the server, so addresses that differ in it alone share one entry.
// The query stays in the key, since it can select another reply.
TEST(URLCacheRules, TheKeyIsTheURLWithoutItsFragment)
{
    EXPECT_EQ(cacheKeyForURL("http://example.test/a?b=1#top"), "http://example.test/a?b=1");
    EXPECT_EQ(cacheKeyForURL("http://example.test/a"), "http://example.test/a");
}

} // namespace
} // namespace vorel::test
