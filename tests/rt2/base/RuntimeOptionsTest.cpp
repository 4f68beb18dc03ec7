/*
 * Pins how process-wide text options are set, loaded from JSON and read back as text, bool or int.
 * A value stays text until a getter parses it. The default passed to a getter is for absent names
 * only: text that does not parse gives false or 0 instead.
 */
#include "rt2/base/RuntimeOptions.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using vorel::RuntimeOptions;

namespace {

// The options are static and outlive a test, so they are cleared after each one.
class RuntimeOptionsTest : public testing::Test {
protected:
    void TearDown() override { RuntimeOptions::clear(); }
};

} // namespace

TEST_F(RuntimeOptionsTest, BooleanReads)
{
    struct {
        const char* value;
        bool expected;
    } cases[] = {
        { "YES", true },
        { "yes", true },
        { "True", true },
        { "TRUE", true },
        { "1", true },
        { "on", false },
        { "2", false },
        { "", false },
        { "no", false },
        { "11", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        RuntimeOptions::set("flag", c.value);
        // The default is the opposite of the expected result, so a getter that fell back to it
        // would fail.
        EXPECT_EQ(c.expected, RuntimeOptions::getBool("flag", !c.expected));
    }
    EXPECT_TRUE(RuntimeOptions::getBool("absent", true));
    EXPECT_FALSE(RuntimeOptions::getBool("absent", false));
}

TEST_F(RuntimeOptionsTest, IntegerReads)
{
    // Parsing skips leading spaces and stops at the first character that is not part of the
    // number: "12abc" gives 12, and text without leading digits gives 0, not the default 99.
    struct {
        const char* value;
        int expected;
    } cases[] = { { "12abc", 12 }, { "abc", 0 }, { "-7", -7 }, { " 30", 30 }, { "", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        RuntimeOptions::set("n", c.value);
        EXPECT_EQ(c.expected, RuntimeOptions::getInt("n", 99));
    }
    EXPECT_EQ(99, RuntimeOptions::getInt("absent", 99));
}

TEST_F(RuntimeOptionsTest, SetOverwritesAndClearEmpties)
{
    EXPECT_EQ("fallback", RuntimeOptions::get("Entry", "fallback"));
    RuntimeOptions::set("Entry", "http://a/index.html");
    RuntimeOptions::set("Entry", "http://b/index.html");
    EXPECT_EQ("http://b/index.html", RuntimeOptions::get("Entry"));
    RuntimeOptions::clear();
    EXPECT_FALSE(RuntimeOptions::has("Entry"));
}

TEST_F(RuntimeOptionsTest, SetAllTakesTextAndRefusesOtherValues)
{
    auto document = vorel::parseJson(R"({"runtime.mode":"1","encKey":"k","bad":3,"worse":{"a":1},"nul":null})");
    ASSERT_TRUE(document);
    // Set beforehand to show that a refused value leaves the old one in place instead of erasing
    // it.
    RuntimeOptions::set("bad", "kept");
    vorel::test::LogCapture capture;
    RuntimeOptions::setAll(*document);
    const std::string errors = capture.take();
    EXPECT_EQ(1, RuntimeOptions::getInt("runtime.mode"));
    EXPECT_EQ("k", RuntimeOptions::get("encKey"));
    EXPECT_EQ("kept", RuntimeOptions::get("bad"));
    EXPECT_FALSE(RuntimeOptions::has("worse"));
    EXPECT_FALSE(RuntimeOptions::has("nul"));
    EXPECT_NE(std::string::npos, errors.find("\"worse\" is not text")) << errors;

    // A root that is not an object is reported in the log and nothing is thrown.
    auto notObject = vorel::parseJson("[1,2]");
    RuntimeOptions::setAll(*notObject);
    EXPECT_NE(std::string::npos, capture.take().find("must be an object"));
}
