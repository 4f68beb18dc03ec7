// Canvases and their contexts live as long as the page can reach them: the
// real player, as the host runs it, plays pages that make and drop canvases
// the way games do (a text label a frame, a WebGL context for an effect), with
// the GL command batch off and on. What the page dropped is freed with its
// GL context and pixels; what it keeps (a context without its canvas, a canvas
// without its context, a canvas in the document or one it reaches only through
// a node of its tree) still draws and reads back, and batched drawing on a
// kept context loses nothing to the contexts dropped around it.
#include "PlayerCollections.h"
#include "ServedPagePlayer.h"

#include "rt2/bindings/CoreObject.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/RenderingContextBase.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// A shown 64 x 64 2D canvas in the document, and the page's helpers: `drop2D`
// makes a 64 x 64 canvas, draws into it, draws it onto the shown canvas and
// drops it (every other one shrunk to 0 x 0 first, as a text label's destroy
// does); `dropWebGL` makes a WebGL canvas, draws, makes a texture, a buffer,
// a framebuffer and a renderbuffer, and drops them all.
constexpr const char* pageHead = R"HTML(<html><body><script>
var screen = document.createElement('canvas');
screen.width = 64; screen.height = 64;
document.body.appendChild(screen);
var shown = screen.getContext('2d');
var made = 0;
function drop2D() {
    var c = document.createElement('canvas');
    c.width = 64; c.height = 64;
    var g = c.getContext('2d');
    g.fillStyle = '#00ff00';
    g.fillRect(0, 0, 64, 64);
    shown.drawImage(c, 0, 0);
    if (++made % 2) { c.width = 0; c.height = 0; }
}
function dropWebGL() {
    var c = document.createElement('canvas');
    c.width = 32; c.height = 32;
    var gl = c.getContext('webgl');
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(64));
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(16), gl.STATIC_DRAW);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    var renderbuffer = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 4, 4);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, renderbuffer);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
}
function pixel(g, x, y) {
    return Array.prototype.join.call(g.getImageData(x, y, 1, 1).data, ',');
}
function glPixel(gl) {
    var out = new Uint8Array(4);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return Array.prototype.join.call(out, ',');
}
)HTML";

// Once started, 100 frames of 20 dropped 2D canvases and 3 dropped WebGL canvases.
constexpr const char* dropPage = R"HTML(
var started = false, round = 0;
function frame() {
    if (started && round < 100) {
        for (var i = 0; i < 20; ++i)
            drop2D();
        for (var j = 0; j < 3; ++j)
            dropWebGL();
        ++round;
    }
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>)HTML";

// Keeps some of what it makes, each with a colour of its own and a tag on
// its context, between dropped canvases.
constexpr const char* keepPage = R"HTML(
var keptGL = [], kept2D = [], keptCanvases = [];
var colors = ['#ff0000', '#0000ff', '#ffff00'];
for (var i = 0; i < 3; ++i) (function () {
    var glCanvas = document.createElement('canvas');
    glCanvas.width = 8; glCanvas.height = 8;
    var gl = glCanvas.getContext('webgl');
    gl.tag = 'gl' + i;
    keptGL.push(gl);
    drop2D();
    var g = document.createElement('canvas').getContext('2d');
    g.canvas.width = 8; g.canvas.height = 8;
    g.fillStyle = colors[i];
    g.fillRect(0, 0, 8, 8);
    g.tag = 'context' + i;
    kept2D.push(g);
    dropWebGL();
    var c = document.createElement('canvas');
    c.width = 8; c.height = 8;
    c.getContext('2d').fillStyle = colors[i];
    c.getContext('2d').fillRect(0, 0, 8, 8);
    c.getContext('2d').tag = 'canvas' + i;
    keptCanvases.push(c);
})();
(function () {
    var inDocument = document.createElement('canvas');
    inDocument.setAttribute('id', 'inDocument');
    inDocument.width = 8; inDocument.height = 8;
    document.body.appendChild(inDocument);
    var g = inDocument.getContext('2d');
    g.fillStyle = '#00ffff';
    g.fillRect(0, 0, 8, 8);
    g.tag = 'document';
})();
// Renderbuffers with storage: one on each kept WebGL context, which goes with
// the page, and one the page keeps from a context it drops.
keptGL.forEach(function (gl) {
    gl.bindRenderbuffer(gl.RENDERBUFFER, gl.createRenderbuffer());
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 8, 8);
});
var strayRenderbuffer = (function () {
    var gl = document.createElement('canvas').getContext('webgl');
    var renderbuffer = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 8, 8);
    return renderbuffer;
})();
// A context whose canvas property the page cleared: the canvas's script
// object goes first, the context stays.
var orphan = document.createElement('canvas').getContext('2d');
orphan.canvas.width = 8; orphan.canvas.height = 8;
orphan.canvas = null;
for (var k = 0; k < 200; ++k)
    drop2D();
function keptLines() {
    var lines = [];
    keptGL.forEach(function (gl, i) {
        gl.clearColor(i === 0 ? 1 : 0, i === 1 ? 1 : 0, i === 2 ? 1 : 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        lines.push(gl.tag + ' ' + (gl.canvas.getContext('webgl') === gl) + ' ' + gl.canvas.width + ' ' + glPixel(gl));
    });
    kept2D.forEach(function (g) {
        lines.push(g.tag + ' ' + (g.canvas.getContext('2d') === g) + ' ' + g.canvas.width + ' ' + pixel(g, 4, 4));
    });
    keptCanvases.forEach(function (c) {
        var g = c.getContext('2d');
        lines.push(g.tag + ' ' + (g.canvas === c) + ' ' + pixel(g, 4, 4));
    });
    var found = document.getElementById('inDocument').getContext('2d');
    lines.push(found.tag + ' ' + pixel(found, 4, 4));
    // Drawn onto another canvas, and uploaded as a texture and read back.
    shown.clearRect(0, 0, 64, 64);
    shown.drawImage(keptCanvases[1], 10, 10);
    lines.push('drawn ' + pixel(shown, 14, 14));
    var gl = keptGL[0];
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, keptCanvases[2]);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    lines.push('uploaded ' + glPixel(gl));
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteFramebuffer(framebuffer);
    gl.deleteTexture(texture);
    orphan.fillStyle = '#ff00ff';
    orphan.fillRect(0, 0, 8, 8);
    lines.push('orphan ' + pixel(orphan, 4, 4));
    return lines.join('\n');
}
requestAnimationFrame(function frame() { requestAnimationFrame(frame); });
</script></body></html>)HTML";

// Canvases the page reaches only through their trees, each painted a colour
// of its own with a tag on its context: three through a child (fallback
// content), one through a detached parent, one moved between detached parents
// and one in the document, found again by id, whose context's canvas
// property the page deleted.
constexpr const char* treePage = R"HTML(
function paint(c, color, tag) {
    c.width = 8; c.height = 8;
    var g = c.getContext('2d');
    g.fillStyle = color;
    g.fillRect(0, 0, 8, 8);
    g.tag = tag;
}
var children = ['#ff0000', '#0000ff', '#ffff00'].map(function (color, i) {
    var c = document.createElement('canvas');
    paint(c, color, 'child' + i);
    var span = document.createElement('span');
    c.appendChild(span);
    return span;
});
var parent = document.createElement('div');
var holderA = document.createElement('div'), holderB = document.createElement('div');
(function () {
    var c = document.createElement('canvas');
    paint(c, '#00ffff', 'parent');
    parent.appendChild(c);
    var moved = document.createElement('canvas');
    paint(moved, '#ff00ff', 'moved');
    holderA.appendChild(moved);
    holderB.insertBefore(moved, null);
    holderB.removeChild(moved);
    holderA.appendChild(moved);
    var byId = document.createElement('canvas');
    byId.setAttribute('id', 'byId');
    document.body.appendChild(byId);
    paint(byId, '#808080', 'byId');
    delete byId.getContext('2d').canvas;
})();
for (var k = 0; k < 100; ++k)
    drop2D();
// Moves the moved canvas to the other holder.
function move() {
    var from = holderA.childNodes.length ? holderA : holderB;
    var to = from === holderA ? holderB : holderA;
    var moved = from.childNodes[0];
    from.removeChild(moved);
    to.appendChild(moved);
}
function reached() {
    var found = children.map(function (span) { return span.parentNode; });
    found.push(parent.childNodes[0], (holderA.childNodes[0] || holderB.childNodes[0]), document.getElementById('byId'));
    return found;
}
// Each canvas's tag, whether its context knows it (or the page deleted the
// context's canvas property), the drawing it kept, then a drawing over its
// left half read back.
function treeLines() {
    return reached().map(function (c) {
        var g = c.getContext('2d');
        var line = g.tag + ' ' + (g.canvas === undefined ? 'deleted' : g.canvas === c) + ' ' + pixel(g, 6, 4);
        g.fillStyle = '#ffffff';
        g.fillRect(0, 0, 4, 8);
        line += ' ' + pixel(g, 1, 4) + ' ' + pixel(g, 6, 4);
        return line;
    }).join('\n');
}
)HTML";

// Frames, and nothing else.
constexpr const char* idleLoop = R"HTML(
requestAnimationFrame(function frame() { requestAnimationFrame(frame); });
</script></body></html>)HTML";

// The same trees reached now and then while the page makes garbage, so that
// the collector runs between the page's reads: every canvas it reaches
// answers with its drawing (`bad` counts those that did not). Reads are 12
// frames apart, so that the pins of what a read handed over are gone before
// the next one.
constexpr const char* treeGarbagePage = R"HTML(
var bad = 0, rounds = 0, garbage = [];
var colors = ['255,0,0,255', '0,0,255,255', '255,255,0,255', '0,255,255,255', '255,0,255,255', '128,128,128,255'];
requestAnimationFrame(function frame() {
    if (rounds < 600) {
        for (var i = 0; i < 3000; ++i)
            garbage[i % 500] = { index: i, list: [i, i + 1], text: 'item' + i };
        new Float32Array(4096);
        drop2D();
        if (rounds % 12 === 0) {
            reached().forEach(function (c, i) {
                var g = c.getContext('2d');
                if (pixel(g, 4, 4) !== colors[i] || g.tag === undefined)
                    ++bad;
            });
        }
        if (rounds % 60 === 30)
            move();
        ++rounds;
    }
    requestAnimationFrame(frame);
});
</script></body></html>)HTML";

// Batched drawing from timers, which run after the frame's flush: each timer
// draws again on small 2D contexts it made 8 frames before and drops them,
// draws on a context the page keeps, then makes new small contexts and
// garbage, so that the collector runs; the next frame draws on
// the shown canvas and reads back both. `lost` counts the frames whose
// drawing did not arrive.
constexpr const char* timerPage = R"HTML(
var kept = document.createElement('canvas').getContext('2d');
kept.canvas.width = 8; kept.canvas.height = 8;
var lost = 0, frames = 0, drawn = -1, waiting = [], garbage = [];
function shade(n) { return 'rgb(' + (n % 200) + ',' + ((n * 7) % 200) + ',55)'; }
function expected(n) { return (n % 200) + ',' + ((n * 7) % 200) + ',55,255'; }
function small() {
    var g = document.createElement('canvas').getContext('2d');
    g.canvas.width = 16; g.canvas.height = 16;
    g.fillStyle = '#00ff00';
    g.fillRect(0, 0, 16, 16);
    return g;
}
requestAnimationFrame(function frame() {
    if (frames < 300) {
        if (drawn >= 0 && pixel(kept, 4, 4) !== expected(drawn))
            ++lost;
        shown.fillStyle = shade(frames);
        shown.fillRect(0, 0, 64, 64);
        if (pixel(shown, 32, 32) !== expected(frames))
            ++lost;
        var n = frames;
        setTimeout(function () {
            (waiting.length > 8 ? waiting.shift() : []).forEach(function (g) {
                g.fillRect(0, 0, 16, 16);
            });
            kept.fillStyle = shade(n);
            kept.fillRect(0, 0, 8, 8);
            drawn = n;
            // What the new ones hold, and the page's garbage, let the
            // collector take the ones just dropped.
            var made = [];
            for (var i = 0; i < 12; ++i)
                made.push(small());
            waiting.push(made);
            for (var k = 0; k < 2000; ++k)
                garbage[k % 300] = { index: k, list: [k] };
        }, 0);
        ++frames;
    }
    requestAnimationFrame(frame);
});
</script></body></html>)HTML";

class CanvasLifetime : public WriterOffAndOnTest {
protected:
    std::unique_ptr<SteppedPlayer> play(const std::string& page) { return playPage(std::string(pageHead) + page); }

    // Collects until at most `count` rendering contexts are alive.
    static void collectDownTo(SteppedPlayer& player, size_t count)
    {
        collectUntil(player, [count] { return RenderingContextBase::liveCount() <= count; });
    }
};

TEST_P(CanvasLifetime, DroppedCanvasesAreFreedWithTheirContextsAndGLContexts)
{
    const size_t glContextsBefore = GLContext::liveCount();
    {
        auto player = play(dropPage);
        ASSERT_TRUE(player);
        // The shown canvas's context; the screen's and the shared 2D GL contexts.
        const size_t contextsRunning = RenderingContextBase::liveCount();
        const size_t glContextsRunning = GLContext::liveCount();
        ASSERT_EQ(1u, contextsRunning);
        player->evalString("started = true; ''");

        // Without a forced collection: the collector hears of the contexts'
        // memory, so that it collects them while the page runs.
        size_t peakContexts = 0;
        size_t peakGLContexts = 0;
        for (int frame = 0; frame < 400 && player->evalNumber("round") < 100; ++frame) {
            player->frame();
            peakContexts = std::max(peakContexts, RenderingContextBase::liveCount());
            peakGLContexts = std::max(peakGLContexts, GLContext::liveCount());
        }
        ASSERT_EQ(100, player->evalNumber("round"));
        EXPECT_LT(peakContexts, 1000u) << "of 2,300 made";
        EXPECT_LT(peakGLContexts, glContextsRunning + 100) << "of 300 made";

        collectDownTo(*player, contextsRunning);
        EXPECT_LE(RenderingContextBase::liveCount(), contextsRunning + 3);
        EXPECT_LE(GLContext::liveCount(), glContextsRunning + 3);
        EXPECT_EQ(0u, collectedObjectCount());
        // The shown canvas still draws what the dropped ones drew onto it.
        EXPECT_EQ("0,255,0,255", player->evalString("pixel(shown, 32, 32)"));
    }
    EXPECT_EQ(0u, RenderingContextBase::liveCount());
    EXPECT_EQ(glContextsBefore, GLContext::liveCount());
}

TEST_P(CanvasLifetime, WhatThePageKeepsStillDrawsAndKnowsItsCanvas)
{
    {
        auto player = play(keepPage);
        ASSERT_TRUE(player);
        // The shown canvas, 3 kept WebGL contexts, 3 kept 2D contexts, 3 kept
        // canvases, the canvas in the document and the orphan.
        collectDownTo(*player, 12);
        EXPECT_EQ(12u, RenderingContextBase::liveCount());
        EXPECT_EQ("gl0 true 8 255,0,0,255\n"
                  "gl1 true 8 0,255,0,255\n"
                  "gl2 true 8 0,0,255,255\n"
                  "context0 true 8 255,0,0,255\n"
                  "context1 true 8 0,0,255,255\n"
                  "context2 true 8 255,255,0,255\n"
                  "canvas0 true 255,0,0,255\n"
                  "canvas1 true 0,0,255,255\n"
                  "canvas2 true 255,255,0,255\n"
                  "document 0,255,255,255\n"
                  "drawn 0,0,255,255\n"
                  "uploaded 255,255,0,255\n"
                  "orphan 255,0,255,255",
            player->evalString("keptLines()"));

        // Dropped at last, everything but the canvas in the document goes.
        player->evalString("keptGL = kept2D = keptCanvases = orphan = null; ''");
        collectDownTo(*player, 2);
        EXPECT_EQ(2u, RenderingContextBase::liveCount());
        // Out of the document, it goes too once the page lets go of it.
        player->evalString("document.body.removeChild(document.getElementById('inDocument')); ''");
        collectDownTo(*player, 1);
        EXPECT_EQ(1u, RenderingContextBase::liveCount());
    }
    // The page's close frees the rest, and nothing twice.
    EXPECT_EQ(0u, RenderingContextBase::liveCount());
}

TEST_P(CanvasLifetime, ACanvasReachedThroughItsTreeKeepsItsContextAndDrawing)
{
    auto player = play(std::string(treePage) + idleLoop);
    ASSERT_TRUE(player);
    const std::string expected = "child0 true 255,0,0,255 255,255,255,255 255,0,0,255\n"
                                 "child1 true 0,0,255,255 255,255,255,255 0,0,255,255\n"
                                 "child2 true 255,255,0,255 255,255,255,255 255,255,0,255\n"
                                 "parent true 0,255,255,255 255,255,255,255 0,255,255,255\n"
                                 "moved true 255,0,255,255 255,255,255,255 255,0,255,255\n"
                                 "byId deleted 128,128,128,255 255,255,255,255 128,128,128,255";
    // The shown canvas and the six the page reaches; then again after a move
    // between collections.
    collectDownTo(*player, 7);
    EXPECT_EQ(7u, RenderingContextBase::liveCount());
    EXPECT_EQ(expected, player->evalString("treeLines()"));
    player->evalString("move(); ''");
    collectDownTo(*player, 7);
    player->evalString("move(); ''");
    collectDownTo(*player, 7);
    EXPECT_EQ(7u, RenderingContextBase::liveCount());
    EXPECT_EQ(expected, player->evalString("treeLines()"));

    // Dropped with their trees (the one in the document taken out of it),
    // the canvases go with their contexts.
    player->evalString("document.body.removeChild(document.getElementById('byId'));"
                       "children = parent = holderA = holderB = null; ''");
    collectDownTo(*player, 1);
    EXPECT_EQ(1u, RenderingContextBase::liveCount());
}

TEST_P(CanvasLifetime, NodesReachedBetweenCollectionsAreAliveAndKeepTheirDrawing)
{
    auto player = play(std::string(treePage) + treeGarbagePage);
    ASSERT_TRUE(player);
    for (int frame = 0; frame < 3000 && player->evalNumber("rounds") < 600; ++frame)
        player->frame();
    ASSERT_EQ(600, player->evalNumber("rounds"));
    EXPECT_EQ(0, player->evalNumber("bad"));
}

TEST_P(CanvasLifetime, TimersDrawingOnDroppedAndKeptContextsLoseNothing)
{
    auto player = play(timerPage);
    ASSERT_TRUE(player);
    for (int frame = 0; frame < 1500 && player->evalNumber("frames") < 300; ++frame)
        player->frame();
    ASSERT_EQ(300, player->evalNumber("frames"));
    EXPECT_EQ(0, player->evalNumber("lost"));
}

INSTANTIATE_TEST_SUITE_P(WriterOffAndOn, CanvasLifetime, testing::Values(false, true), WriterOffAndOnTest::paramName);

} // namespace
} // namespace vorel::test
