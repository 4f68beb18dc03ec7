// The system opener: which addresses it can open (recording, and on the
// desktop through the desktop's handler query), that it records what it
// opened, and that on the desktop the address reaches the opener program as
// one argument, exactly, with no shell reading it.
#include "platform/webkit/SystemOpener.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace vorel::test {
namespace {

TEST(SystemOpener, RecordingOpensHttpHttpsAndRegisteredSchemesOnly)
{
    SystemOpener opener;
    opener.setRegisteredSchemes({ "plbox" });
    struct {
        const char* url;
        bool opens;
    } cases[] = {
        { "http://example.test/a?b=c", true },
        { "HTTPS://example.test/", true },
        { "plbox://open", true },
        { "weixin://open", false },
        { "file:///etc/passwd", false },
        { "-http://x", false },
        { "--help", false },
        { "://nothing", false },
        { "no scheme", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.opens, opener.canOpenURL(c.url));
        EXPECT_EQ(c.opens, opener.openURL(c.url));
    }
    EXPECT_EQ((std::vector<std::string> { "http://example.test/a?b=c", "HTTPS://example.test/", "plbox://open" }),
        opener.openedURLs());
}

std::string waitForFile(const std::filesystem::path& path)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("<end>") != std::string::npos)
            return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "<never written>";
}

TEST(SystemOpener, OnTheDesktopTheAddressIsOneArgumentOfTheOpener)
{
    TempDir dir;
    const auto out = dir.path() / "args.txt";
    const auto forged = dir.path() / "forged";
    SystemOpener opener;
    opener.setMode(SystemOpener::Mode::Desktop);
    // The stand-in opener writes each argument it got on a line of its own.
    opener.setOpenerCommand({ "/bin/sh", "-c",
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0\"; echo '<end>' >> \"$0\"", out.string() });
    const std::string url = "http://127.0.0.1/a?x=$(touch " + forged.string() + ")&y=`id`;touch " + forged.string();
    ASSERT_TRUE(opener.openURL(url));
    EXPECT_EQ(url + "\n<end>\n", waitForFile(out));
    EXPECT_FALSE(std::filesystem::exists(forged));
}

TEST(SystemOpener, OnTheDesktopOtherSchemesOpenOnlyWithARegisteredHandler)
{
    SystemOpener opener;
    opener.setMode(SystemOpener::Mode::Desktop);
    opener.setOpenerCommand({ "/bin/true" });
    // The stand-in query knows one handler, for "plbox".
    opener.setHandlerQueryCommand(
        { "/bin/sh", "-c", "[ \"$1\" = x-scheme-handler/plbox ] && echo org.example.Box.desktop", "query" });
    EXPECT_TRUE(opener.canOpenURL("plbox://open?id=1"));
    EXPECT_FALSE(opener.canOpenURL("weixin://open"));
    EXPECT_TRUE(opener.openURL("plbox://open?id=1"));
    EXPECT_FALSE(opener.openURL("weixin://open"));
    EXPECT_EQ((std::vector<std::string> { "plbox://open?id=1" }), opener.openedURLs());
    opener.setHandlerQueryCommand({ "/nonexistent/xdg-mime" });
    EXPECT_FALSE(opener.canOpenURL("plbox://open"));
}

} // namespace
} // namespace vorel::test
