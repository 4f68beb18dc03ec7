/*
 * Checks how a URL turns into a relative cache path and how HTTP date text turns into microseconds
 * since 1970. The URL tests compare exact names first, then run awkward URLs through the same
 * function and check just the shape of the result, and last try the escaping and splitting helpers
 * directly. The date tests pair texts with expected times or with rejection. Dates without a zone
 * depend on the process's time zone, so the accepting test holds a guard that sets UTC and puts
 * the old value back.
 */
#include "rt2/resources/CacheFileName.h"
#include "rt2/resources/HttpDate.h"
#include "rt2/resources/SafePath.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(CacheFileName, NamesFollowTheUrl)
{
    struct {
        const char* url;
        const char* full;
        const char* pathPart;
    } cases[] = {
        { "http://Example.COM/a/b.png", "http/example.com/a/b.png", "http/example.com/a/b.png" },
        { "HTTP://example.com/a/b.png", "http/example.com/a/b.png", "http/example.com/a/b.png" },
        { "http://example.com", "http/example.com/#index", "http/example.com/#index" },
        { "http://example.com/", "http/example.com/#index", "http/example.com/#index" },
        { "http://example.com/dir/?", "http/example.com/dir/#index#/#null", "http/example.com/dir/#index" },
        { "http://example.com:8080/x", "http/example.com#3A8080/x", "http/example.com#3A8080/x" },
        { "http://h/a.js?v=1", "http/h/a.js#/v=1", "http/h/a.js" },
        { "http://h/p?a/b", "http/h/p#/a#2Fb", "http/h/p" },
        // 31 characters of query stay; 32 become their MD5.
        { "http://h/p?0123456789abcdefghijklmnopqrstu", "http/h/p#/0123456789abcdefghijklmnopqrstu", "http/h/p" },
        { "http://h/p?0123456789abcdefghijklmnopqrstuv", "http/h/p#/aa4bc671b4c1c7a38e29800f50ef6346", "http/h/p" },
        { "http://h/p#fragment", "http/h/p", "http/h/p" },
        { "http://h/a/./b/../c", "http/h/a/c", "http/h/a/c" },
        { "http://h/.hidden/file.", "http/h/#2Ehidden/file#2E", "http/h/#2Ehidden/file#2E" },
        { "http://h/dir./x", "http/h/dir#2E/x", "http/h/dir#2E/x" },
        { "http://h/a..b", "http/h/a..b", "http/h/a..b" },
        { "http://h/my file.png", "http/h/my file.png", "http/h/my file.png" },
        { "http://h/trail ", "http/h/trail#20", "http/h/trail#20" },
        { "http://h/a//b", "http/h/a/#/b", "http/h/a/#/b" },
        { "http://h/a:b*c|d\"e<f>g\\h", "http/h/a#3Ab#2Ac#7Cd#22e#3Cf#3Eg#5Ch",
            "http/h/a#3Ab#2Ac#7Cd#22e#3Cf#3Eg#5Ch" },
        { "http://h/\xE5\x9B\xBE/\xE7\x8C\xAB.png", "http/h/\xE5\x9B\xBE/\xE7\x8C\xAB.png",
            "http/h/\xE5\x9B\xBE/\xE7\x8C\xAB.png" },
        { "http://h/a%20b.png?x=%2F", "http/h/a%20b.png#/x=%2F", "http/h/a%20b.png" },
        { "http://h/%2e%2e/x", "http/h/%2e%2e/x", "http/h/%2e%2e/x" },
        { "http://h/../../etc/passwd", "http/h/etc/passwd", "http/h/etc/passwd" },
        { "http://../x", "http/#2E#2E/x", "http/#2E#2E/x" },
        { "not a url", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const CacheFileName name = makeCacheFileName(c.url);
        EXPECT_EQ(name.full, c.full);
        EXPECT_EQ(name.pathPart, c.pathPart);
    }
}

// These URLs try to climb out or to form dot names through dots, spaces, empty segments and
// queries. Exact names don't matter here, so a change of escaping passes as long as the properties
// below hold.
TEST(CacheFileName, NoUrlNamesAFileOutsideTheCache)
{
    const char* urls[] = {
        "http://h/..",
        "http://h/../..",
        "http://h//..//..",
        "http://h/./.",
        "http://h/a/...",
        "http://h/a/.. /b",
        "http://./x",
        "http://h/ ../x",
        "http://h/a/..%00/b",
        "http://h//",
        "http://h///.hidden",
        "file:///etc/passwd",
        "http://h/a?../../..",
        "x-y://h/.",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        const std::string name = makeCacheFileName(url).full;
        // An empty name would skip the segment loop and check nothing there, so the test stops
        // here.
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(isContainedRelativePath(name)) << name;
        // No segment may be "." either, nor start a hidden name by a dot.
        size_t start = 0;
        // For "a/b" the segments are 0 to 1 and 2 to 3; start then becomes 4, past the size of 3,
        // and the loop ends.
        while (start < name.size()) {
            size_t end = name.find('/', start);
            if (end == std::string::npos)
                end = name.size();
            const std::string segment = name.substr(start, end - start);
            EXPECT_NE(segment, ".") << name;
            EXPECT_FALSE(segment.starts_with('.')) << name;
            start = end + 1;
        }
    }
}

TEST(CacheFileName, EscapeModesDifferOnSlashes)
{
    EXPECT_EQ(escapePathComponent("a/b", EscapeMode::Component), "a#2Fb");
    EXPECT_EQ(escapePathComponent("a/b", EscapeMode::Path), "a/b");
    EXPECT_EQ(escapePathComponent("/a", EscapeMode::Path), "#/a");
    EXPECT_EQ(escapePathComponent("a. /b", EscapeMode::Component), "a. #2Fb");
    // In Path mode a slash ends a name, so the space before it is trailing and gets escaped. In
    // Component mode the same space sits in the middle of one name and stays.
    EXPECT_EQ(escapePathComponent("a. /b", EscapeMode::Path), "a.#20/b");
    EXPECT_EQ(escapePathComponent(std::string("a\0b\x7f", 4), EscapeMode::Path), "a#00b#7F");
    EXPECT_EQ(fileName("a/b/c.png"), "c.png");
    // Without a slash both helpers return an empty string, so a caller can't get a bare name back
    // from fileName.
    EXPECT_EQ(fileName("c.png"), "");
    EXPECT_EQ(dirName("a/b/c.png"), "a/b/");
    EXPECT_EQ(dirName("c.png"), "");
}

// Sets the process-wide TZ for the life of the object. Other threads must not read or change the
// environment or local time meanwhile.
class ScopedUtcZone {
public:
    ScopedUtcZone()
    {
        // The value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* zone = std::getenv("TZ"))
            m_saved = zone;
        setenv("TZ", "UTC", 1);
        // Makes the C library reread TZ; some local time functions may otherwise keep using the
        // earlier zone.
        tzset();
    }
    ~ScopedUtcZone()
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from TZ set to an empty string: the
    // destructor unsets it in the first case and restores it in the second.
    std::optional<std::string> m_saved;
};

TEST(HttpDate, ParsesTheHttpFormsAndLooseVariants)
{
    ScopedUtcZone utc; // dates without a zone are local time
    const int64_t base = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT
    const int64_t hour = 3600;
    // A zone ahead of UTC means an earlier instant: 08:49:37 +0100 is 07:49:37 UTC, so base -
    // hour. 12:49:37 AM is 00:49:37, eight hours before base. Two-digit years turn at 70: 69 is
    // read as 2069 and 70 as 1970. A date without a time means midnight.
    struct {
        const char* text;
        int64_t seconds;
        int64_t microseconds;
    } cases[] = {
        { "Sun, 06 Nov 1994 08:49:37 GMT", base, 0 },
        { "Sunday, 06-Nov-94 08:49:37 GMT", base, 0 },
        { "Sun Nov  6 08:49:37 1994", base, 0 },
        { "sun, 06 NOVEMBER 1994 08:49:37 gmt", base, 0 },
        { "Sun, 06 Nov 1994 08:49:37 UTC", base, 0 },
        { "Sun, 06 Nov 1994 08:49:37 +0100", base - hour, 0 },
        { "Sun, 06 Nov 1994 08:49:37 -08:00", base + 8 * hour, 0 },
        { "Sun, 06 Nov 1994 08:49:37 -08", base + 8 * hour, 0 },
        { "Sun, 06 Nov 1994 16:49:37 GMT+0800", base, 0 },
        { "Sun, 06 Nov 1994 00:49:37 PST", base, 0 },
        { "Sun, 06 Nov 1994 01:49:37 PDT", base, 0 },
        { "Sun, 06 Nov 1994 05:19:37 NST", base, 0 },
        { "Sun, 06 Nov 1994 17:49:37 JST", base, 0 },
        { "Sun, 06 Nov 1994 09:49:37 BST", base, 0 },
        { "Sun, 06 Nov 1994 09:49:37 MET", base, 0 },
        { "Sun, 06 Nov 1994 08:49:37.25 GMT", base, 250000 },
        { "Nov 6 1994 8:49:37 PM GMT", base + 12 * hour, 0 },
        { "Nov 6 1994 12:49:37 AM GMT", base - 8 * hour, 0 },
        { "Thu, 06-Nov-69 08:49:37 GMT", 3150953377, 0 },
        { "Fri, 06-Nov-70 08:49:37 GMT", 26729377, 0 },
        { "06 Nov 1994", base - (8 * hour + 49 * 60 + 37), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseHttpDate(c.text);
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, c.seconds * 1000000 + c.microseconds);
    }
}

TEST(HttpDate, RejectsWhatIsNoDate)
{
    // The date at the end parses on its own in the test above, so it is the 1001 separators in
    // front that must cause the rejection.
    std::string manyTokens;
    for (int i = 0; i < 1001; ++i)
        manyTokens += ", ";
    manyTokens += "Sun, 06 Nov 1994 08:49:37 GMT";
    // Besides garbage, these cover impossible days and times, hour 13 with PM, a missing year, a
    // three-digit offset, a repeated zone or month, and an unknown zone name.
    const std::string texts[] = {
        "",
        "garbage",
        "Sun, 31 Feb 1994 00:00:00 GMT",
        "Sun, 06 Nov 1994 25:00:00 GMT",
        "Sun, 06 Nov 1994 08:61:00 GMT",
        "Sun, 06 Nov 1994 13:00:00 PM GMT",
        "Sun, 06 Nov 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49:37 +123",
        "Sun, 06 Nov 1994 08:49:37 GMT GMT",
        "Sun, 06 Nov Dec 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49:37 XYZ",
        manyTokens,
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(parseHttpDate(text));
    }
}

} // namespace
} // namespace vorel::test
