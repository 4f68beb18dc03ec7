/*
 * Feeds raw header lines to HttpResponseHeader and checks the stored pairs, which keep their order
 * and spelling while lookup, set and merge ignore case.
 */
#include "rt2/resources/HttpResponseHeader.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

TEST(HttpResponseHeader, AddLineSplitsAtFirstColonAndTrims)
{
    struct {
        const char* line;
        bool added;
        const char* name;
        const char* value;
    } cases[] = {
        { "Content-Type: text/html\r\n", true, "Content-Type", "text/html" },
        { "  Location :  http://h/a:b  ", true, "Location", "http://h/a:b" },
        { "X-Empty:", true, "X-Empty", "" },
        { "no colon here", false, "", "" },
        { "X-Name: caf\xc3\xa9 \xe4\xb8\xad", true, "X-Name", "caf\xc3\xa9 \xe4\xb8\xad" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        HttpResponseHeader headers;
        headers.addLine(c.line);
        ASSERT_EQ(headers.size(), c.added ? 1u : 0u);
        if (c.added) {
            EXPECT_EQ(headers.pairs()[0].first, c.name);
            EXPECT_EQ(headers.pairs()[0].second, c.value);
        }
    }
}

TEST(HttpResponseHeader, LookupSetAndMergeIgnoreCase)
{
    HttpResponseHeader headers;
    headers.addLine("ETag: \"A1\"");
    headers.addLine("Set-Cookie: a=1");
    headers.addLine("set-cookie: b=2");
    EXPECT_EQ(headers.get("etag"), "\"A1\"");
    // The second argument lower-cases the returned value, not the stored one, as the JSON below
    // shows.
    EXPECT_EQ(headers.get("ETAG", true), "\"a1\"");
    EXPECT_EQ(headers.get("missing"), "");
    EXPECT_EQ(headers.toJson(), R"({"ETag":"\"A1\"","Set-Cookie":"a=1","set-cookie":"b=2"})");

    HttpResponseHeader update;
    // Merging replaces the first matching pair under its old spelling, so "Set-Cookie" becomes c=3
    // and "set-cookie" keeps b=2. A name not yet present is appended.
    update.addLine("SET-COOKIE: c=3");
    update.addLine("Vorel-Save-Time: 7");
    headers.merge(update);
    EXPECT_EQ(headers.toJson(), R"({"ETag":"\"A1\"","Set-Cookie":"c=3","set-cookie":"b=2","Vorel-Save-Time":"7"})");

    // A null value removes the first match alone: the pair with c=3 goes and b=2 stays.
    headers.set("set-cookie", std::nullopt);
    headers.set("etag", std::nullopt);
    EXPECT_EQ(headers.toJson(), R"({"set-cookie":"b=2","Vorel-Save-Time":"7"})");
}

} // namespace
} // namespace vorel
