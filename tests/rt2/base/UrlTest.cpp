/*
 * Checks how Url splits, normalises, resolves and rewrites addresses, and how form text is
 * percent-encoded and decoded. A parsed Url hands out its parts as C strings, where null means the
 * part is absent and "" that it is present but empty; the helper text keeps that difference in an
 * optional. Parsing lower-cases scheme and host and removes dot segments from the path, and
 * resolving against a base gives the same normal form. An invalid Url gives null for its parts.
 * The last two tests use the free functions for percent-encoding, which need no Url.
 */
#include "rt2/base/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace vorel;

namespace {

// Copies the part into a string, so tests compare characters instead of addresses and keep a null
// part apart from an empty one.
std::optional<std::string> text(const char* part)
{
    return part ? std::optional<std::string>(part) : std::nullopt;
}

} // namespace

TEST(Url, ParsesEveryPart)
{
    const Url url("HTTP://User:PW@Example.COM:8080/a/./b/../c?x=1#top");
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ("http", text(url.scheme()));
    EXPECT_EQ("User:PW@example.com:8080", text(url.host())) << "user information kept as written";
    // The path is held without its leading slash, which toString puts back; "." goes, and ".."
    // takes b with it.
    EXPECT_EQ("a/c", text(url.path()));
    EXPECT_EQ("x=1", text(url.query()));
    EXPECT_EQ("top", text(url.fragment()));
    // toString leaves out the fragment.
    EXPECT_EQ("http://User:PW@example.com:8080/a/c?x=1", url.toString());
}

TEST(Url, MissingParts)
{
    struct {
        const char* input;
        std::optional<std::string> host, path, query, fragment;
        std::string written;
    } cases[] = {
        { "http://h", "h", std::nullopt, std::nullopt, std::nullopt, "http://h/" },
        { "http://h/", "h", "", std::nullopt, std::nullopt, "http://h/" },
        { "http://h/p?", "h", "p", "", std::nullopt, "http://h/p?" },
        { "http://h?q#f", "h", std::nullopt, "q", "f", "http://h/?q" },
        { "http://h/a#f?not-query", "h", "a", std::nullopt, "f?not-query", "http://h/a" },
        { "file:///tmp/x", "", "tmp/x", std::nullopt, std::nullopt, "file:///tmp/x" },
        { "user:cache/a", "cache", "a", std::nullopt, std::nullopt, "user://cache/a" },
        { "  \thttp://h/x", "h", "x", std::nullopt, std::nullopt, "http://h/x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const Url url(c.input);
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(c.host, text(url.host()));
        EXPECT_EQ(c.path, text(url.path()));
        EXPECT_EQ(c.query, text(url.query()));
        EXPECT_EQ(c.fragment, text(url.fragment()));
        EXPECT_EQ(c.written, url.toString());
    }
}

// A letter first, then RFC 3986's letters, digits, "+", "-" and ".". Relative
// names with a colon after a slash are not URLs; data: and blob: are.
TEST(Url, SchemeCharacters)
{
    // The scheme runs up to the first colon, and one character outside the allowed set refuses the
    // whole text. That is why "img/a:b.png" fails on its slash and can be treated as a relative
    // name.
    struct {
        const char* input;
        bool valid;
    } cases[] = {
        { "http://h/", true },
        { "HTTPS://h/", true },
        { "vorel://game/x", true },
        { "data:image/png", true },
        { "blob:http://h/1", true },
        { "git+ssh://h/r", true },
        { "s3://bucket/k", true },
        { "a.b-c://h", true },
        { "no colon here", false },
        { "1http://h/", false },
        { "://h/", false },
        { "", false },
        { "ht tp://h/", false },
        { "img/a:b.png", false },
        { "+a://h", false },
        { "h_t://h", false },
        { "\xC3\xA9://h", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const Url url(c.input);
        EXPECT_EQ(c.valid, url.isValid());
        if (!c.valid) {
            // An invalid Url must not expose half-parsed parts: they read as null.
            EXPECT_EQ(nullptr, url.scheme());
            EXPECT_EQ(nullptr, url.host());
            EXPECT_EQ(nullptr, url.path());
        }
    }
}

TEST(Url, HostIsLowerCasedAfterTheUserInformation)
{
    // The temporary Url lives until the end of the statement, and text has copied the part by
    // then.
    EXPECT_EQ("example.com", text(Url("http://EXAMPLE.com/P").host()));
    EXPECT_EQ("Me@example.com", text(Url("http://Me@EXAMPLE.com/P").host()));
    EXPECT_EQ("a@b@c.d", text(Url("http://a@B@C.D/").host())) << "from the first @";
    EXPECT_EQ("P", text(Url("http://h/P").path())) << "the path keeps its case";
}

TEST(Url, DotSegments)
{
    // Each ".." removes the segment before it and does nothing at the root: in "a/b/../../.." the
    // first takes b, the second a, and the third finds nothing, giving "". A final "." or ".."
    // leaves a directory, so "a/." becomes "a/". Names that merely contain dots, and empty
    // segments as in "a//b", stay.
    struct {
        const char* path;
        const char* normalised;
    } cases[] = {
        { "a/./b/../c", "a/c" },
        { "../../x", "x" },
        { "a/.", "a/" },
        { "a/..", "" },
        { "a/b/..", "a/" },
        { ".", "" },
        { "..", "" },
        { "./a", "a" },
        { ".x/..y/x.", ".x/..y/x." },
        { "a//b", "a//b" },
        { "a/b/../../..", "" },
        { "a/../../b/c", "b/c" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.normalised, text(Url(std::string("http://h/") + c.path).path()));
    }
}

TEST(Url, Resolve)
{
    const char* base = "http://Host.com/game/index.html?v=2#top";
    // The base gives up its last path component before the relative path is joined. For "../d.js",
    // game/index.html becomes game/, the ".." removes game, and d.js is left under the host. A
    // leading "/" replaces the whole path, "//" the host as well, and a relative text with its own
    // scheme ignores the base.
    struct {
        const char* base;
        const char* relative;
        std::optional<std::string> resolved; // nullopt: invalid
    } cases[] = {
        { base, "img/a.png", "http://host.com/game/img/a.png" },
        { base, "/b.js", "http://host.com/b.js" },
        { base, "//cdn.example.com/x.js", "http://cdn.example.com/x.js" },
        { base, "../d.js", "http://host.com/d.js" },
        { base, "./a/../b.png", "http://host.com/game/b.png" },
        { base, "  img/a.png", "http://host.com/game/img/a.png" },
        { base, "other.html?x=1", "http://host.com/game/other.html?x=1" },
        { base, "", "http://host.com/game/" },
        { base, "HTTPS://Other/x", "https://other/x" },
        { "http://h", "x.js", "http://h/x.js" },
        { "http://h/noslash", "x.js", "http://h/x.js" },
        { "https://h/a/b/", "/", "https://h/" },
        { "no base", "img/a.png", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " + " << c.relative);
        const Url url(c.base, c.relative);
        // Stops here on a mismatch, before toString is compared for a Url whose validity is not as
        // expected.
        ASSERT_EQ(c.resolved.has_value(), url.isValid());
        if (c.resolved) {
            EXPECT_EQ(*c.resolved, url.toString());
            EXPECT_EQ(nullptr, url.fragment());
        }
    }
    EXPECT_EQ(nullptr, Url(base, "img/a.png").query()) << "the base query is dropped";
}

TEST(Url, RemoveLastPathComponent)
{
    // What stays keeps its trailing slash, so a relative name can be appended directly, and a path
    // already ending in a slash does not change. When nothing stays, the path becomes null and not
    // "", unlike "a/.." in the dot segment cases.
    struct {
        const char* input;
        std::optional<std::string> path;
    } cases[] = {
        { "http://h/a/b.html?q", "a/" },
        { "http://h/a/b/", "a/b/" },
        { "http://h/b.html", std::nullopt },
        { "http://h", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Url url(c.input);
        url.removeLastPathComponent();
        EXPECT_EQ(c.path, text(url.path()));
    }
}

TEST(Url, CopiesOwnTheirText)
{
    Url copy;
    {
        // The original is first reassigned and then destroyed. A copy that shared its text would
        // now show "other" or point at freed memory.
        Url original("http://h/a/b?q#f");
        copy = original;
        original.assign("ftp://other/z");
        EXPECT_EQ("other", text(original.host()));
    }
    EXPECT_EQ("h", text(copy.host()));
    EXPECT_EQ("a/b", text(copy.path()));
    EXPECT_EQ("f", text(copy.fragment()));
}

TEST(Url, FormFieldEncodingKeepsOnlyUnreservedCharacters)
{
    // Encoding works byte by byte with upper-case hex digits, so one Chinese character becomes
    // three escapes. A space becomes %20 and a plus sign %2B, so the result reads the same whether
    // or not the decoder turns "+" into a space.
    struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        { "", "" },
        { "AZaz09-._~", "AZaz09-._~" },
        { "a&b=c", "a%26b%3Dc" }, // cannot start another field
        { "1+1 %", "1%2B1%20%25" },
        { "中", "%E4%B8%AD" },
        { "/?#[]@!$'()*,;:", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percentEncodeFormField(c.text), c.encoded);
    }
}

TEST(Url, PercentDecodingEdgeCases)
{
    using namespace std::string_literals;
    // Decoding is a single pass: "%2541" becomes "%41" and is not decoded again. In "%%41" the
    // first "%" is kept, since "%4" is no escape, and "%41" then gives A. The strict form answers
    // with nullopt, so a refusal differs from the empty result of an empty text.
    struct {
        std::string text;
        std::string decoded; // '+' kept, bad escapes kept
        std::string formDecoded; // '+' a space
        std::optional<std::string> strict; // bad escapes refused
    } cases[] = {
        { "", "", "", "" }, { "a%41%62c", "aAbc", "aAbc", "aAbc" }, { "%2f%2F", "//", "//", "//" }, // either case
        { "%E4%B8%AD", "中", "中", "中" }, // bytes, not characters
        { "%zz", "%zz", "%zz", std::nullopt }, { "%4", "%4", "%4", std::nullopt }, // cut short
        { "x%", "x%", "x%", std::nullopt }, { "%4g1", "%4g1", "%4g1", std::nullopt },
        { "%%41", "%A", "%A", std::nullopt }, // the first '%' is bad, the second starts an escape
        { "%2541", "%41", "%41", "%41" }, // decoded once only
        { "a+b%2B", "a+b+", "a b+", "a+b+" }, { "a%00b", "a\0b"s, "a\0b"s, "a\0b"s }, // a NUL is a byte like any other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.decoded, percentDecode(c.text));
        EXPECT_EQ(c.formDecoded, percentDecode(c.text, PlusSign::Space));
        // The strict decoder also keeps "+" as it is.
        EXPECT_EQ(c.strict, percentDecodeStrict(c.text));
    }
}
