// The user agent, the system description and btoa/atob as games read them.
#include "rt2/core/SystemInfo.h"
#include "rt2/base/Base64.h"
#include "rt2/base/Json.h"

#include <gtest/gtest.h>
#include <vector>

namespace vorel {
namespace {

// The base device of these tests; a test that needs another changes its own copy.
DeviceFacts ipad()
{
    DeviceFacts facts;
    facts.model = "iPad";
    facts.machine = "iPad8,1";
    facts.systemName = "iOS";
    facts.systemVersion = "12.1";
    facts.isPhone = false;
    facts.vendorId = "00000000-0000-4000-8000-000000000000";
    return facts;
}

TEST(SystemInfo, UserAgentNamesModelAndSystem)
{
    // The dots of the version become underscores, and a tablet says "CPU OS" where a phone says
    // "CPU iPhone OS".
    EXPECT_EQ("Mozilla/5.0 (iPad; CPU OS 12_1 like Mac OS X) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/61.0.2883.95 Mobile Safari/537.36 VorelNative",
        makeUserAgent(ipad()));
    DeviceFacts phone = ipad();
    phone.model = "iPhone";
    phone.isPhone = true;
    phone.systemVersion = "13.2.3";
    EXPECT_NE(std::string::npos, makeUserAgent(phone).find("(iPhone; CPU iPhone OS 13_2_3 like Mac OS X)"));
}

TEST(SystemInfo, MembersComeInTheirOrder)
{
    ScreenFacts screen;
    screen.width = 375;
    screen.height = 812;
    screen.cutoutHeight = 44;
    screen.orientation = ScreenOrientation::LandscapeRight;
    // The whole text is compared, so member order and number format count too: 375 must not turn
    // into 375.0. "model" carries the machine code, not the model name, and the cutout gets a
    // width of 0 beside its height.
    EXPECT_EQ(R"({"brand":"Apple","model":"iPad8,1","platform":"ios","system":"iOS 12.1",)"
              R"("orientation":"landscapeRight","language":"en","physicalScreen":{"width":375,"height":812},)"
              R"("cutout":{"width":0,"height":44},"idfv":"00000000-0000-4000-8000-000000000000"})",
        makeSystemInfo(ipad(), screen, "en"));
}

TEST(SystemInfo, OrientationLanguageAndCutout)
{
    // An empty language falls back to "zh", and both portrait orientations read as "portrait".
    // 30.5 is exact as a float, so it survives the way through JSON unchanged.
    struct {
        ScreenOrientation orientation;
        std::string language;
        std::optional<float> cutout;
        const char* orientationText;
        const char* languageText;
    } cases[] = {
        { ScreenOrientation::Portrait, "", std::nullopt, "portrait", "zh" },
        { ScreenOrientation::PortraitUpsideDown, "fr", std::nullopt, "portrait", "fr" },
        { ScreenOrientation::LandscapeLeft, "", 30.5f, "landscapeLeft", "zh" },
        { ScreenOrientation::LandscapeRight, "ja", std::nullopt, "landscapeRight", "ja" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientationText + std::string(" ") + c.languageText);
        ScreenFacts screen;
        screen.orientation = c.orientation;
        screen.cutoutHeight = c.cutout;
        std::optional<JsonDocument> info = parseJson(makeSystemInfo(ipad(), screen, c.language));
        ASSERT_TRUE(info && info->IsObject());
        EXPECT_STREQ(c.orientationText, (*info)["orientation"].GetString());
        EXPECT_STREQ(c.languageText, (*info)["language"].GetString());
        // Without a cutout the member is left out altogether, not written as null or zero.
        EXPECT_EQ(c.cutout.has_value(), info->HasMember("cutout"));
        if (c.cutout) {
            EXPECT_DOUBLE_EQ(*c.cutout, (*info)["cutout"]["height"].GetDouble());
        }
    }
}

TEST(SystemInfo, BtoaAndAtob)
{
    // The text is UTF-8, but each code point up to 255 stands for one byte: U+00E9 is two bytes in
    // the source and the single byte E9 for the encoder, hence "6Q==". Decoding turns each byte
    // back into a code point. Input that cannot be converted gives an empty string, the same as
    // empty input.
    struct {
        const char* text;
        bool encode;
        const char* result;
    } cases[] = {
        { "", true, "" }, { "abc", true, "YWJj" }, { "\xC3\xA9", true, "6Q==" }, // U+00E9
        { "\xC3\xBF\xC2\x80", true, "/4A=" }, // U+00FF U+0080
        { "\xE2\x82\xAC", true, "" }, // the euro sign: above 255
        { "a\xF0\x9F\x98\x80", true, "" }, // beyond the first plane
        { "6Q==", false, "\xC3\xA9" }, { "YWJj", false, "abc" }, { "/4A=", false, "\xC3\xBF\xC2\x80" },
        { "", false, "" }, { "!!!", false, "" }, // nothing decodes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.encode ? " encoded" : " decoded"));
        EXPECT_EQ(c.result, btoaAtob(c.text, c.encode));
    }
}

} // namespace
} // namespace vorel
