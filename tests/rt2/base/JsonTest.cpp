// JSON text from scripts and servers: nesting is bounded, so hostile text is a
// parse error rather than a stack overflow.
#include "rt2/base/Json.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// Puts the closing tokens straight after the opening ones: depth 2 with brackets gives "[[]]".
std::string nested(size_t depth, const char* open, const char* close)
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += open;
    for (size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(JsonTest, DeepNestingIsRefused)
{
    struct {
        const char* name;
        std::string text;
        bool parses;
    } cases[] = {
        { "arrays at the limit", nested(maxJsonDepth, "[", "]"), true },
        { "objects at the limit", {}, true },
        { "arrays one past the limit", nested(maxJsonDepth + 1, "[", "]"), false },
        { "a million open brackets", std::string(1000000, '['), false },
        { "a million closed arrays", nested(1000000, "[", "]"), false },
    };
    // Fills the object case, which is found by its position in the table, so it must stay second.
    // Two levels would read {"a":{"a":1}}.
    for (unsigned i = 0; i < maxJsonDepth; ++i)
        cases[1].text += "{\"a\":";
    cases[1].text += "1" + std::string(maxJsonDepth, '}');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto document = parseJson(c.text, JsonNumbers::AsNumbers, &error);
        EXPECT_EQ(c.parses, document.has_value()) << error;
        // One past the limit is exactly 2 * maxJsonDepth + 2 characters long, so the message is
        // checked for the two million-bracket texts only.
        if (!c.parses && c.text.size() > 2 * maxJsonDepth + 2) {
            EXPECT_NE(std::string::npos, error.find("nested deeper than 512")) << error;
        }
        if (document) {
            EXPECT_EQ(c.text, toJsonText(*document)) << "the document can be walked and written back";
        }
    }
}

TEST(JsonTest, NumbersAsTextAndErrorsWithOffsets)
{
    // As a double, the id would lose its last digits and 1.50 its trailing zero; AsText keeps both
    // as written.
    auto kept = parseJson(R"({"id":12345678901234567890,"x":1.50})", JsonNumbers::AsText);
    ASSERT_TRUE(kept);
    EXPECT_STREQ("12345678901234567890", (*kept)["id"].GetString());
    EXPECT_STREQ("1.50", (*kept)["x"].GetString());

    std::string error;
    EXPECT_FALSE(parseJson("[1,]", JsonNumbers::AsNumbers, &error));
    // Offsets count from 0: '[' is 0, '1' is 1, ',' is 2, and the ']' found where a value should
    // be is 3.
    EXPECT_NE(std::string::npos, error.find("at offset 3")) << error;
    // With length 4 the x belongs to the text, and anything after the first complete value is an
    // error.
    EXPECT_FALSE(parseJson(std::string_view("[1]x", 4)));
    EXPECT_TRUE(parseJson(std::string_view("[1]x", 3))) << "the length bounds the text, no NUL needed";
}

} // namespace
} // namespace vorel
