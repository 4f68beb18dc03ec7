/*
 * Checks how platform settings are read from a JSON dictionary laid over built-in defaults. The
 * tests parse a small document, pass it to fromDictionary() and compare the result with the
 * expected values or with freshly built settings. A good value replaces its default, while a
 * malformed one leaves the default in place and logs the setting's name without its value. The
 * cases share no settings, and each malformed one has its own log capture.
 */
#include "plsdk/core/PlatformSettings.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// Text that does not parse fails the test and gives an empty document, so the empty optional is
// never dereferenced.
JsonDocument json(std::string_view text)
{
    auto document = parseJson(text);
    EXPECT_TRUE(document) << text;
    return document ? std::move(*document) : JsonDocument();
}

TEST(PlatformSettings, BuiltInValuesAreValid)
{
    PlatformSettings settings;
    EXPECT_EQ(settings.sdkVersion, "V2.71");
    EXPECT_EQ(settings.requestTimeout, 10);
    EXPECT_EQ(settings.requestDeadline, 30);
    // The defaults have to pass the same checks as overrides, since they are what remains when an
    // override is refused.
    EXPECT_TRUE(PlatformSettings::isValidKeyAlphabet(settings.keyAlphabet));
    EXPECT_TRUE(PlatformSettings::isValidAppKey(settings.appKey));
    EXPECT_EQ(settings.desKey.size(), 9u);
    EXPECT_TRUE(settings.baseURL.ends_with("/"));
}

TEST(PlatformSettings, GoodOverridesAreTaken)
{
    // 26 capitals, 26 small letters, 10 digits and 2 signs make 64 different characters, the
    // length a key alphabet needs.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?";
    // The document is pieced together around the alphabet. Its last key is one the settings don't
    // know, which must not keep the others from being taken.
    auto settings
        = PlatformSettings::fromDictionary(json(R"({"baseURL":"http://127.0.0.1:8080/api/","keyAlphabet":")" + alphabet
            + R"(","appKey":"abcdefghijkl","requestTimeout":2.5,"requestDeadline":12,"channelName":"渠道",)"
              R"("unknown":1})"));
    EXPECT_EQ(settings.baseURL, "http://127.0.0.1:8080/api/");
    EXPECT_EQ(settings.keyAlphabet, alphabet);
    EXPECT_EQ(settings.appKey, "abcdefghijkl");
    EXPECT_EQ(settings.requestTimeout, 2.5);
    EXPECT_EQ(settings.requestDeadline, 12);
    EXPECT_EQ(settings.channelName, "渠道");
}

TEST(PlatformSettings, MalformedValuesAreLoggedAndTheDefaultKept)
{
    // The bad alphabets are cut from the valid one so that each breaks one rule. Dropping one
    // character leaves 63; adding one back makes 64 again, so only the repeat or the tab is wrong.
    // Dropping two and adding "é" gives 62 + 2 = 64 bytes, so a length check alone would let it
    // through.
    const std::string valid = std::string(PlatformSettings::defaultKeyAlphabet);
    struct {
        const char* key;
        std::string value; // JSON
    } cases[] = {
        { "keyAlphabet", "\"" + valid.substr(1) + "\"" }, // 63 characters
        { "keyAlphabet", "\"" + valid.substr(1) + "+\"" }, // a character twice
        { "keyAlphabet", "\"" + valid.substr(1) + "\\t\"" }, // not printable
        { "keyAlphabet", "\"" + valid.substr(2) + "é\"" }, // not ASCII (two bytes)
        { "keyAlphabet", "64" },
        { "appKey", "\"elevenchars\"" },
        { "appKey", "\"thirteenchars\"" },
        { "appKey", "\"ĉelevenchars\"" },
        { "baseURL", "\"ftp://host/\"" },
        { "baseURL", "\"http://host/api\"" },
        { "desKey", "\"eightchr\"" },
        { "requestTimeout", "0" },
        { "requestTimeout", "\"10\"" },
        { "requestDeadline", "0" },
        { "requestDeadline", "-30" },
        { "requestDeadline", "\"30\"" },
        { "requestDeadline", "null" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        LogCapture log;
        auto settings = PlatformSettings::fromDictionary(json("{\"" + std::string(c.key) + "\":" + c.value + "}"));
        // All six settings are compared in every case, so a bad value must not disturb its
        // neighbours either.
        EXPECT_EQ(settings.keyAlphabet, PlatformSettings {}.keyAlphabet);
        EXPECT_EQ(settings.appKey, PlatformSettings {}.appKey);
        EXPECT_EQ(settings.baseURL, PlatformSettings {}.baseURL);
        EXPECT_EQ(settings.desKey, PlatformSettings {}.desKey);
        EXPECT_EQ(settings.requestTimeout, PlatformSettings {}.requestTimeout);
        EXPECT_EQ(settings.requestDeadline, PlatformSettings {}.requestDeadline);
        EXPECT_NE(log.text().find(c.key), std::string::npos);
        // The log names the setting, never its value.
        if (c.value.size() > 4) {
            EXPECT_EQ(log.text().find(c.value.substr(1, c.value.size() - 2)), std::string::npos);
        }
    }
}

} // namespace
} // namespace vorel::test
