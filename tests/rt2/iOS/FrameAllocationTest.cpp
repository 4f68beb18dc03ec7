// The frame path allocates nothing once a game is warm: the real player, with
// the platform's services, the UIKit views and a headless screen, plays a
// browser page from a loopback server that draws a steady WebGL scene on every
// animation frame. The program replaces the global operator new so that it
// can count what the main thread allocates while frames run.
#include "SteppedPlayer.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// 100 squares, each with its own offset and colour uniforms, on every frame.
constexpr const char* scenePage = R"HTML(<html><body><script>
var canvas = document.createElement('canvas');
canvas.width = 320; canvas.height = 240;
document.body.appendChild(canvas);
var gl = canvas.getContext('webgl');
function shader(type, source) {
    var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER,
    'attribute vec2 p; uniform vec2 offset; void main() { gl_Position = vec4(p * 0.05 + offset, 0.0, 1.0); }'));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    'precision mediump float; uniform vec4 color; void main() { gl_FragColor = color; }'));
gl.linkProgram(program);
var offset = gl.getUniformLocation(program, 'offset');
var color = gl.getUniformLocation(program, 'color');
var buffer = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
var frames = 0, ticks = 0;
setInterval(function () { ticks++; }, 10);
function frame(time) {
    frames++;
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.clearColor(0, 0, 0.5, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.useProgram(program);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    for (var i = 0; i < 100; i++) {
        gl.uniform2f(offset, (i % 10) / 5 - 0.9, Math.floor(i / 10) / 5 - 0.9);
        gl.uniform4f(color, (i & 7) / 7, ((frames + i) & 15) / 15, 0.5, 1);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>)HTML";

// Plain, and with the GL command batch and the FPS board: each has its own
// per-frame path (the batch's command run, the board's figures).
TEST(FrameAllocation, ASteadyWebGLSceneAllocatesNothingPerFrame)
{
    struct {
        const char* name;
        SteppedPlayerSettings settings;
    } cases[] = {
        { "WebGL calls", {} },
        { "GL command batch and FPS board", { .glBatch = true, .showFPS = true } },
    };
    TestHttpServer server;
    server.route("/game/index.html", TestResponse::withBody(scenePage));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SteppedPlayer player(server.url("/game/index.html"), 320, 240, c.settings);
        ASSERT_TRUE(player.frameUntilRunning()) << "the page never drew";
        for (int warm = 0; warm < 120; ++warm)
            player.frame();

        constexpr int measured = 60;
        const uint64_t presentedBefore = player.screen().presentedFrameCount();
        AllocationCounter allocations;
        for (int counted = 0; counted < measured; ++counted)
            player.frame();
        allocations.stop();
        EXPECT_EQ(0u, allocations.count()) << "allocations in " << measured << " frames, the first from:\n"
                                           << allocations.traces();
        EXPECT_EQ(presentedBefore + measured, player.screen().presentedFrameCount())
            << "every measured frame was presented";

        const PresentedFrame& shown = player.screen().lastPresentedFrame();
        ASSERT_EQ(320, shown.width);
        EXPECT_EQ(128, shown.pixels[2]) << "the clear colour's blue in the top-left corner";
        EXPECT_GT(player.evalNumber("ticks"), 0) << "the timer ran";
    }
}

} // namespace
} // namespace vorel::test
