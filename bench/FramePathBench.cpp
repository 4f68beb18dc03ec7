// The frame path of the real player at 1280 x 720, headless and unthrottled
// (each iteration steps the display link once, as fast as frames can be made):
// a browser page from a loopback server draws a steady WebGL scene on every
// animation frame. One iteration is one frame. Counters per frame: the main
// thread's busy time (its CPU time) and idle time (the rest of the frame,
// mostly waiting for the GL driver's threads), and its page faults; and the
// CPU time of all threads.
#include "tests/rt2/iOS/SteppedPlayer.h"
#include "tests/support/TestHttpServer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <sys/resource.h>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr const char* pageHead = R"HTML(<html><body><script>
var canvas = document.createElement('canvas');
canvas.width = 1280; canvas.height = 720;
document.body.appendChild(canvas);
var gl = canvas.getContext('webgl');
function program(vertex, fragment) {
    function shader(type, source) {
        var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
    }
    var p = gl.createProgram();
    gl.attachShader(p, shader(gl.VERTEX_SHADER, vertex));
    gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fragment));
    gl.bindAttribLocation(p, 0, 'position');
    gl.bindAttribLocation(p, 1, 'uv');
    gl.linkProgram(p);
    gl.useProgram(p);
    return p;
}
)HTML";

// 20,000 textured sprites moving each frame, 1,000 to a draw: one vertex
// upload per draw from a Float32Array the script rewrites.
constexpr const char* spritesPage = R"HTML(
var sprites = 20000, perDraw = 1000;
program('attribute vec2 position; attribute vec2 uv; varying vec2 v;'
    + 'void main() { v = uv; gl_Position = vec4(position / vec2(640.0, -360.0) + vec2(-1.0, 1.0), 0.0, 1.0); }',
    'precision mediump float; varying vec2 v; uniform sampler2D t; void main() { gl_FragColor = texture2D(t, v); }');
var texels = new Uint8Array(64 * 64 * 4);
for (var i = 0; i < texels.length; i += 4) { texels[i] = i & 255; texels[i + 1] = 128; texels[i + 2] = 255 - (i & 255); texels[i + 3] = 255; }
var texture = gl.createTexture();
gl.bindTexture(gl.TEXTURE_2D, texture);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 64, 64, 0, gl.RGBA, gl.UNSIGNED_BYTE, texels);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
var indices = new Uint16Array(perDraw * 6);
for (var q = 0; q < perDraw; q++) {
    indices.set([q * 4, q * 4 + 1, q * 4 + 2, q * 4 + 2, q * 4 + 1, q * 4 + 3], q * 6);
}
gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, perDraw * 16 * 4, gl.DYNAMIC_DRAW);
gl.enableVertexAttribArray(0);
gl.enableVertexAttribArray(1);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 16, 0);
gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 16, 8);
var vertices = new Float32Array(perDraw * 16);
var frame = 0;
function draw() {
    frame++;
    gl.viewport(0, 0, 1280, 720);
    gl.clearColor(0.1, 0.1, 0.1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    for (var first = 0; first < sprites; first += perDraw) {
        for (var s = 0; s < perDraw; s++) {
            var n = first + s, x = (n * 37 + frame) % 1264, y = (n * 13 + frame) % 704, o = s * 16;
            vertices[o] = x; vertices[o + 1] = y; vertices[o + 2] = 0; vertices[o + 3] = 0;
            vertices[o + 4] = x + 16; vertices[o + 5] = y; vertices[o + 6] = 1; vertices[o + 7] = 0;
            vertices[o + 8] = x; vertices[o + 9] = y + 16; vertices[o + 10] = 0; vertices[o + 11] = 1;
            vertices[o + 12] = x + 16; vertices[o + 13] = y + 16; vertices[o + 14] = 1; vertices[o + 15] = 1;
        }
        gl.bufferSubData(gl.ARRAY_BUFFER, 0, vertices);
        gl.drawElements(gl.TRIANGLES, perDraw * 6, gl.UNSIGNED_SHORT, 0);
    }
    requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body></html>)HTML";

// 5,000 draws of one small quad, each after two uniform changes.
constexpr const char* drawsPage = R"HTML(
var p = program('attribute vec2 position; uniform vec2 offset;'
    + 'void main() { gl_Position = vec4(position * 0.01 + offset, 0.0, 1.0); }',
    'precision mediump float; uniform vec4 color; void main() { gl_FragColor = color; }');
var offset = gl.getUniformLocation(p, 'offset'), color = gl.getUniformLocation(p, 'color');
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
var frame = 0;
function draw() {
    frame++;
    gl.viewport(0, 0, 1280, 720);
    gl.clearColor(0.1, 0.1, 0.1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    for (var i = 0; i < 5000; i++) {
        gl.uniform2f(offset, ((i * 7 + frame) % 200) / 100 - 1, ((i * 3) % 200) / 100 - 1);
        gl.uniform4f(color, (i & 255) / 255, 0.5, ((i + frame) & 255) / 255, 1);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }
    requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body></html>)HTML";

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// All threads' CPU time: the main thread's and the GL driver's; less shaken
// than wall time when other work shares the machine.
double processSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long threadPageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void steadyScene(benchmark::State& state, const char* sceneScript)
{
    TestHttpServer server;
    server.route("/game/index.html", TestResponse::withBody(std::string(pageHead) + sceneScript));
    SteppedPlayer player(server.url("/game/index.html"), 1280, 720);
    if (!player.frameUntilRunning()) {
        state.SkipWithError("the page never drew");
        return;
    }
    for (int warm = 0; warm < 10; ++warm)
        player.frame();

    const auto wallStart = std::chrono::steady_clock::now();
    const double busyStart = threadSeconds();
    const double processStart = processSeconds();
    const long faultsStart = threadPageFaults();
    for (auto _ : state)
        player.frame();
    const double frames = double(state.iterations());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double busy = threadSeconds() - busyStart;
    state.counters["cpu_ms"] = (processSeconds() - processStart) * 1e3 / frames;
    state.counters["busy_ms"] = busy * 1e3 / frames;
    state.counters["idle_ms"] = std::max(0.0, wall - busy) * 1e3 / frames;
    state.counters["page_faults"] = double(threadPageFaults() - faultsStart) / frames;
    // The last frame is really drawn: read it, as a screenshot would.
    if (player.screen().lastPresentedFrame().width != 1280)
        state.SkipWithError("no frame was presented");
}

void spritesIn20Draws(benchmark::State& state)
{
    steadyScene(state, spritesPage);
}
void fiveThousandDraws(benchmark::State& state)
{
    steadyScene(state, drawsPage);
}

BENCHMARK(spritesIn20Draws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fiveThousandDraws)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
