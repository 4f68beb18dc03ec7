/*
 * Checks how host settings are built from a JSON file and a list of key and value overrides, and
 * which values are refused. Each call to load gets a path, the overrides and an error string; its
 * result tests true when the settings were accepted, and otherwise the string holds the reason.
 * The tests go from merging both sources, through the defaults left when neither gives a value, to
 * the exact wording of each refusal. Those messages are compared whole, so rewording one in the
 * loader means changing it here too.
 */
#include "host/HostSettings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::TempDir;
using vorel::test::writeFile;

TEST(HostSettings, FileThenOverrides)
{
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    // The two raw literals join into one JSON object, whose values are all quoted text.
    writeFile(file,
        R"({"entryBaseUrl":"https://games.example/g/","productKey":"12345678",)"
        R"("productCode":"12345678901234567890123456789012"})");
    std::string error;
    // productKey is in both sources, so the result shows which one wins: the file's 12345678 gives
    // way to the override's 87654321. Overrides are text whatever the setting's type, so "true"
    // and "1.5" have to be parsed.
    auto settings = HostSettings::load(file,
        { { "productKey", "87654321" }, { "showFPS", "true" }, { "nativeGLBatch", "true" }, { "deviceIdiom", "tablet" },
            { "platformBaseUrl", "http://127.0.0.1:8123/api/" }, { "platformRequestDeadline", "1.5" } },
        error);
    // Stops the test here on failure, since the lines below dereference the result.
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->entryBaseUrl, "https://games.example/g/");
    EXPECT_EQ(settings->productKey, "87654321");
    EXPECT_EQ(settings->platformBaseUrl, "http://127.0.0.1:8123/api/");
    // 1.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(settings->platformRequestDeadline, 1.5);
    EXPECT_EQ(settings->productCode, "12345678901234567890123456789012");
    // Neither the file nor the overrides name this setting, so "bg" is its default.
    EXPECT_EQ(settings->loadingImageName, "bg");
    EXPECT_TRUE(settings->showFPS);
    EXPECT_TRUE(settings->nativeGLBatch);
    EXPECT_EQ(settings->deviceIdiom, UserInterfaceIdiom::Pad);
    // The idiom picks the page appended to the base: "tablet" was read as Pad, which turns "b/"
    // into "b/indexiPad.html".
    EXPECT_EQ(entryUrlFor(*settings, "b/", settings->deviceIdiom), "b/indexiPad.html");

    // Nothing writes none.json: a settings file that does not exist is no error and leaves the
    // defaults.
    auto withoutFile = HostSettings::load(dir.path() / "none.json", {}, error);
    ASSERT_TRUE(withoutFile) << error;
    EXPECT_EQ(withoutFile->entryBaseUrl, "");
    EXPECT_EQ(withoutFile->platformBaseUrl, "") << "no platform: the channel stand-in";
    EXPECT_FALSE(withoutFile->platformRequestDeadline) << "the SDK's own deadline";
    EXPECT_FALSE(withoutFile->showFPS);
    EXPECT_FALSE(withoutFile->nativeGLBatch);
    EXPECT_EQ(withoutFile->deviceIdiom, UserInterfaceIdiom::Phone) << "a phone unless the settings say otherwise";
}

// The bundle's information defaults to the host's own name and version.
TEST(HostSettings, BundleInformationDefaultsToTheHost)
{
    TempDir dir;
    std::string error;
    auto defaults = HostSettings::load(dir.path() / "none.json", {}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->appName, "vorel");
    EXPECT_EQ(defaults->appId, "vorel.host");
    EXPECT_EQ(defaults->appVersionName, VOREL_HOST_VERSION);
    EXPECT_EQ(defaults->appVersionCode, "1");

    // With no file to read, these four values can come only from the overrides.
    auto set = HostSettings::load(dir.path() / "none.json",
        { { "appName", "Game" }, { "appId", "com.example.game" }, { "appVersionName", "3.1" },
            { "appVersionCode", "31" } },
        error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->appName, "Game");
    EXPECT_EQ(set->appId, "com.example.game");
    EXPECT_EQ(set->appVersionName, "3.1");
    EXPECT_EQ(set->appVersionCode, "31");
}

TEST(HostSettings, RefusesValuesOfTheWrongForm)
{
    TempDir dir;
    struct {
        std::vector<std::pair<std::string, std::string>> overrides;
        const char* error;
    } cases[] = {
        { { { "productKey", "1234567" } }, "productKey must be 8 decimal digits" },
        { { { "productKey", "1234567x" } }, "productKey must be 8 decimal digits" },
        { { { "productCode", "123" } }, "productCode must be 32 decimal digits" },
        { { { "entryBaseUrl", "https://games.example/g" } },
            "entryBaseUrl must be an http or https URL ending in \"/\", not \"https://games.example/g\"" },
        { { { "entryBaseUrl", "file:///tmp/" } },
            "entryBaseUrl must be an http or https URL ending in \"/\", not \"file:///tmp/\"" },
        { { { "platformBaseUrl", "ftp://api.example/" } },
            "platformBaseUrl must be an http or https URL ending in \"/\", not \"ftp://api.example/\"" },
        { { { "productKy", "1" } }, "unknown setting \"productKy\"" },
        { { { "platformRequestDeadline", "0" } },
            "platformRequestDeadline must be a positive number of seconds, not \"0\"" },
        { { { "platformRequestDeadline", "-5" } },
            "platformRequestDeadline must be a positive number of seconds, not \"-5\"" },
        { { { "platformRequestDeadline", "30s" } },
            "platformRequestDeadline must be a positive number of seconds, not \"30s\"" },
        { { { "platformRequestDeadline", "inf" } },
            "platformRequestDeadline must be a positive number of seconds, not \"inf\"" },
        { { { "platformRequestDeadline", "" } },
            "platformRequestDeadline must be a positive number of seconds, not \"\"" },
        { { { "showFPS", "yes" } }, "showFPS must be \"true\" or \"false\"" },
        { { { "nativeGLBatch", "YES" } }, "nativeGLBatch must be \"true\" or \"false\"" },
        { { { "appName", "" } }, "appName must not be empty" },
        { { { "deviceIdiom", "pad" } }, "deviceIdiom must be \"phone\" or \"tablet\"" },
        { { { "appVersionCode", "" } }, "appVersionCode must not be empty" },
    };
    // The missing file alone loads without error, as the tests above show, so a refusal here comes
    // from the row's override.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // A fresh string for each row keeps an earlier row's message from passing for this one's.
        std::string error;
        EXPECT_FALSE(HostSettings::load(dir.path() / "none.json", c.overrides, error));
        EXPECT_EQ(error, c.error);
    }
    // The number has eight digits, so it is refused for being a JSON number and not for its
    // length.
    writeFile(dir.path() / "bad.json", R"({"productKey":12345678})");
    std::string error;
    EXPECT_FALSE(HostSettings::load(dir.path() / "bad.json", {}, error));
    // An error found in the file starts with the file's path, unlike the override errors above.
    EXPECT_EQ(error, (dir.path() / "bad.json").string() + ": \"productKey\" must be text");
}
