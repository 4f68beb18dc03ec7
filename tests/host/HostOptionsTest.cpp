/*
 * Checks command-line parsing by handing argument lists to parseHostOptions and comparing what
 * comes back. A good list yields an options object whose fields are read one by one; a bad list
 * yields an empty result and a message in the caller's error string. The three tests cover
 * accepted flags with the defaults, refused command lines, and repeatable KEY=VALUE flags. No host
 * is started, so the paths and the URL are only text here.
 */
#include "host/HostOptions.h"

#include <gtest/gtest.h>

using namespace vorel;

TEST(HostOptions, ParsesEveryFlag)
{
    std::string error;
    // Switches and flags with values are mixed on purpose: --headless stands right before
    // --frames, so a switch that swallowed the next argument would lose the 12.
    auto options = parseHostOptions(
        { "--entry", "http://127.0.0.1/index.html", "--data", "out/data", "--bundle", "res", "--screenshot", "shot.png",
            "--headless", "--frames", "12", "--size", "800x600", "--unthrottled", "--memory-events",
            "/sys/fs/cgroup/game/memory.events", "--load-limit", "7" },
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->entryUrl, "http://127.0.0.1/index.html");
    EXPECT_EQ(options->dataFolder, "out/data");
    EXPECT_EQ(options->bundleFolder, "res");
    EXPECT_EQ(options->screenshotPath, "shot.png");
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->frames, 12);
    EXPECT_EQ(options->screenWidth, 800);
    EXPECT_EQ(options->screenHeight, 600);
    EXPECT_TRUE(options->unthrottled);
    EXPECT_EQ(options->memoryEventsPath, "/sys/fs/cgroup/game/memory.events");
    EXPECT_EQ(options->loadLimitSeconds, 7);
    EXPECT_FALSE(options->showHelp);

    // An empty command line is valid and leaves each field at its default.
    auto defaults = parseHostOptions({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->frames) << "one frame headless, until the window closes in a window";
    EXPECT_FALSE(defaults->headless);
    EXPECT_TRUE(defaults->screenshotPath.empty());
    // Zero can mean "no size given" because --size accepts only 1 to 16384 for each side.
    EXPECT_EQ(defaults->screenWidth, 0) << "the host's own sizes";
    EXPECT_FALSE(defaults->unthrottled) << "60 frames a second";
    EXPECT_EQ(defaults->loadLimitSeconds, 30);
}

TEST(HostOptions, RefusesBadCommandLines)
{
    // Each row pairs one command line with its exact message, which repeats the value as typed.
    // The rows sit at the edges: 1000001 is one past the limit, the twenty-digit number exceeds 64
    // bits and must not wrap into range, and 0x600 is width 0 by height 600, not a hexadecimal
    // number.
    struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        { { "--frames" }, "--frames needs a value" },
        { { "--frames", "0" }, "--frames needs a whole number from 1 to 1000000, not 0" },
        { { "--frames", "-3" }, "--frames needs a whole number from 1 to 1000000, not -3" },
        { { "--frames", "2x" }, "--frames needs a whole number from 1 to 1000000, not 2x" },
        { { "--frames", "1000001" }, "--frames needs a whole number from 1 to 1000000, not 1000001" },
        { { "--frames", "99999999999999999999" },
            "--frames needs a whole number from 1 to 1000000, not 99999999999999999999" },
        { { "--load-limit", "0" }, "--load-limit needs a whole number of seconds from 1 to 3600, not 0" },
        { { "--load-limit", "3601" }, "--load-limit needs a whole number of seconds from 1 to 3600, not 3601" },
        { { "--load-limit", "1.5" }, "--load-limit needs a whole number of seconds from 1 to 3600, not 1.5" },
        { { "--load-limit" }, "--load-limit needs a value" },
        { { "--data" }, "--data needs a value" },
        { { "--size", "800" }, "--size needs WIDTHxHEIGHT in points, each from 1 to 16384, not 800" },
        { { "--size", "0x600" }, "--size needs WIDTHxHEIGHT in points, each from 1 to 16384, not 0x600" },
        { { "--size", "800x-1" }, "--size needs WIDTHxHEIGHT in points, each from 1 to 16384, not 800x-1" },
        { { "--size", "16385x1" }, "--size needs WIDTHxHEIGHT in points, each from 1 to 16384, not 16385x1" },
        { { "--size", "8x6x2" }, "--size needs WIDTHxHEIGHT in points, each from 1 to 16384, not 8x6x2" },
        { { "--size", "x600" }, "--size needs WIDTHxHEIGHT in points, each from 1 to 16384, not x600" },
        { { "--screenshot", "" }, "--screenshot needs a value" },
        { { "--headles" }, "unknown option --headles" },
        { { "game.html" }, "unknown option game.html" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments.front());
        // A fresh string for each row, so a message left by the row before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(parseHostOptions(c.arguments, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(HostOptions, CollectsKeyValueFlagsInOrder)
{
    std::string error;
    // The pair splits at its first equals sign, so a==b gives key a and value =b. The --setting
    // between the two --option flags must not disturb their order.
    auto options = parseHostOptions({ "--option", "logToFile=true", "--setting", "productKey=12345678", "--option",
                                        "a==b", "--channel", "outcomes.json" },
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->runtimeOptions, (KeyValueList { { "logToFile", "true" }, { "a", "=b" } }));
    EXPECT_EQ(options->settings, (KeyValueList { { "productKey", "12345678" } }));
    EXPECT_EQ(options->channelConfiguration, "outcomes.json");

    for (const char* bad : { "novalue", "=x" }) {
        SCOPED_TRACE(bad);
        // The error string is shared by both rounds, but each expected message ends in its own
        // argument, so a stale one would not match.
        EXPECT_FALSE(parseHostOptions({ "--option", bad }, error));
        EXPECT_EQ(error, std::string("--option needs KEY=VALUE, not ") + bad);
    }
}
