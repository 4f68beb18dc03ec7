// A page that draws once and then stops asking for frames keeps its drawing on
// the screen, as a browser does: the real player with a headless screen plays
// the page and steps 60 frames more, and the last presented frame still shows
// what the page drew.
#include "SteppedPlayer.h"

#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

constexpr const char* drawOncePage = R"HTML(<html><body><script>
var canvas = document.createElement('canvas');
canvas.width = 64; canvas.height = 48;
document.body.appendChild(canvas);
var gl = canvas.getContext('webgl');
requestAnimationFrame(function () {
    gl.clearColor(1, 0.5, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
});
</script></body></html>)HTML";

TEST(LastFrame, APageThatStopsDrawingKeepsItsLastFrame)
{
    TestHttpServer server;
    server.route("/game/index.html", TestResponse::withBody(drawOncePage));
    SteppedPlayer player(server.url("/game/index.html"), 64, 48);
    ASSERT_TRUE(player.frameUntilRunning()) << "the page never drew";
    const uint64_t presented = player.screen().presentedFrameCount();
    for (int more = 0; more < 60; ++more)
        player.frame();

    EXPECT_EQ(presented, player.screen().presentedFrameCount()) << "frames nobody drew are not presented";
    const PresentedFrame& shown = player.screen().lastPresentedFrame();
    ASSERT_EQ(64, shown.width);
    ASSERT_EQ(48, shown.height);
    for (size_t at : { size_t(0), (size_t(24) * 64 + 32) * 4, shown.pixels.size() - 4 }) {
        SCOPED_TRACE(at);
        EXPECT_EQ(255, shown.pixels[at]);
        EXPECT_NEAR(128, shown.pixels[at + 1], 1);
        EXPECT_EQ(0, shown.pixels[at + 2]);
        EXPECT_EQ(255, shown.pixels[at + 3]);
    }
}

} // namespace
} // namespace vorel::test
