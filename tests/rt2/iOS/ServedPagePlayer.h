// A page of a test's own, served from a loopback server and played by the
// stepped player, for tests that write their pages inline.
#pragma once

#include "SteppedPlayer.h"

#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace vorel::test {

// Serves `html` from `server` as the game's page and plays it on a 64 x 64
// screen until it has drawn its first frame; a page that never draws fails
// the test. `server` outlives the player.
inline std::unique_ptr<SteppedPlayer> playServedPage(
    TestHttpServer& server, const std::string& html, SteppedPlayerSettings settings = {})
{
    server.route("/game/index.html", TestResponse::withBody(html));
    auto player = std::make_unique<SteppedPlayer>(server.url("/game/index.html"), 64, 64, settings);
    EXPECT_TRUE(player->frameUntilRunning()) << "the page never drew";
    return player;
}

// A test of pages played with the GL command batch off ("Direct") and on
// ("Batched"), each page served as playServedPage serves it.
class WriterOffAndOnTest : public testing::TestWithParam<bool> {
public:
    static std::string paramName(const testing::TestParamInfo<bool>& info) { return info.param ? "Batched" : "Direct"; }

protected:
    std::unique_ptr<SteppedPlayer> playPage(const std::string& html)
    {
        SteppedPlayerSettings settings;
        settings.glBatch = GetParam();
        return playServedPage(m_server, html, settings);
    }

private:
    TestHttpServer m_server;
};

} // namespace vorel::test
