// The canvas, 2D and WebGL script layer of the window shim over recording
// native methods: a canvas class, a 2D context class whose methods write
// every call into a journal, and, with the GL command batch on, a GLBatch
// whose flushes keep a copy of the words they were handed.
#include "ShimTest.h"

#include <cstring>
#include <string>

using namespace vorel;

namespace {

// Runs before the shim: the native classes the layer completes.
constexpr const char* recordingNatives = R"JS(
var journal = [];
function record(name) {
    return function () {
        journal.push(name + '(' + Array.prototype.map.call(arguments, function (value) {
            if (value instanceof Float32Array)
                return 'f32[' + Array.prototype.join.call(new Uint8Array(value.buffer)) + ']';
            if (value instanceof Uint8ClampedArray)
                return 'bytes' + value.length;
            if (typeof value === 'string')
                return JSON.stringify(value);
            return String(value);
        }).join(',') + ')');
        if (name === 'nativeGetTextWidth')
            return 42;
    };
}
function Canvas2D() {}
['scale', 'rotate', 'translate', 'transform', 'setTransform', 'save', 'restore', 'nativeDrawImage',
 'nativeDrawCanvas', 'nativeSetComposite', 'nativeSetGlobalAlpha', 'nativeSetFillStyle', 'nativeSetLineWidth',
 'nativeSetLineCap', 'nativeSetStrokeStyle', 'nativeSetFontInfo', 'clearRect', 'beginPath', 'closePath', 'clip',
 'fill', 'stroke', 'fillRect', 'rect', 'moveTo', 'lineTo', 'quadraticCurveTo', 'bezierCurveTo', 'nativeArc',
 'nativeSetFontPath', 'nativeGetTextWidth', 'nativeSetTextBaseline', 'nativeSetTextAlign', 'strokeText', 'fillText',
 'nativeGetImageData', 'nativePutImageData', 'toTempFilePathSync'].forEach(function (name) {
    Canvas2D.prototype[name] = record(name);
});
function WebGL() {}
WebGL.prototype.getContextAttributes = function () { return 5; };
['texImage2D', 'texImage2D_canvas', 'texSubImage2D', 'texSubImage2D_canvas'].forEach(function (name) {
    WebGL.prototype[name] = record(name);
});
function Canvas() { this.width = 64; this.height = 32; }
Canvas.prototype.toDataURL = record('toDataURL');
vorel_native.CanvasRenderingContext2D = Canvas2D;
vorel_native.WebGLRenderingContext = WebGL;
vorel_native.HTMLCanvasElement = Canvas;
vorel_native.createCanvas = function (isMain) { return new Canvas(); };
vorel_native.getContext = function (canvas, kind, bits) {
    journal.push('getContext(' + kind + ',' + bits + ')');
    return kind === 0 ? new Canvas2D() : kind === 1 ? new WebGL() : null;
};
var flushes = [];
function RecordingBatch() { this.contexts = 0; }
RecordingBatch.prototype.nativeFlushCmd = function (words, count) {
    flushes.push(Array.prototype.slice.call(words, 0, count));
    journal.push('flush');
};
RecordingBatch.prototype.getContextBatchId = function () { return ++this.contexts; };
RecordingBatch.prototype.nativeCreateBatchObj = function (count) { return []; };
function canvasOf() { return new Canvas(); }
)JS";

// Tests start the shim through start(), run a piece of script and compare the native calls it left
// in the journal. take() empties the journal, so a table row sees only its own calls, while the
// runtime's log lines pile up and are cut by index with logged().
class CanvasLayer : public test::ShimTest {
protected:
    // With batched set, two extra statements run together with the recording natives, ahead of the
    // shim, so that it finds nativeGLBatch and GLBatch when it sets itself up. Without them the 2D
    // calls go straight to the recording methods.
    void start(bool batched)
    {
        startWindowShim(std::string(recordingNatives)
            + (batched ? "vorel_native.nativeGLBatch = true; vorel_native.GLBatch = RecordingBatch;" : ""));
        // getContext itself writes getContext(0,7) into the journal, so the journal is emptied to
        // let a test start from nothing. ctx is a global that later eval calls share, along with
        // the state it has gathered.
        eval("var ctx = canvasOf().getContext('2d'); journal.length = 0;");
    }
    // The journal's calls since the last take, joined by " ".
    std::string take()
    {
        const std::string calls = evalString("journal.join(' ')");
        // flushes is emptied with the journal, so a test that wants to look at flushed words has
        // to read them before it calls take().
        eval("journal.length = 0; flushes.length = 0;");
        return calls;
    }
    // Joins with "|" the text of the log lines from index `from` on. Callers note
    // logLines().size() before they run their script, since the log is not emptied between rows.
    // With no new line the answer is an empty string.
    std::string logged(size_t from)
    {
        std::string text;
        for (size_t i = from; i < m_runtime->logLines().size(); ++i)
            text += (text.empty() ? "" : "|") + m_runtime->logLines()[i].text;
        return text;
    }
};

} // namespace

// The second number handed to the native getContext is built from the attributes. It is 7 by
// default and 6 with alpha false, so alpha counts 1. It is 15 with stencil, so stencil counts 8.
// With both depth and antialias off it is 1, so those two make up the other 6. A stencil of 1
// instead of true leaves the 7 as it is.
TEST_F(CanvasLayer, GetContextKindsAndAttributeBits)
{
    start(false);
    // The rows that ask one canvas twice check that its first context fixes the kind: the same
    // kind again gives the same object without a second native call, and another kind gives null.
    // An unknown or missing kind gives null before the native method is reached, hence the empty
    // calls column.
    struct {
        const char* code;
        const char* result;
        const char* calls;
    } cases[] = {
        { "canvasOf().getContext('2d') instanceof CanvasRenderingContext2D", "true", "getContext(0,7)" },
        { "canvasOf().getContext('webgl') instanceof WebGLRenderingContext", "true", "getContext(1,7)" },
        { "canvasOf().getContext('experimental-webgl', {stencil: true}) !== null", "true", "getContext(1,15)" },
        { "canvasOf().getContext('webgl', {alpha: false}) !== null", "true", "getContext(1,6)" },
        { "canvasOf().getContext('webgl', {depth: false, antialias: false}) !== null", "true", "getContext(1,1)" },
        { "canvasOf().getContext('webgl', {stencil: 1}) !== null", "true", "getContext(1,7)" },
        { "canvasOf().getContext('bitmaprenderer')", "null", "" },
        { "canvasOf().getContext()", "null", "" },
        { "var c = canvasOf(); var gl = c.getContext('webgl'); c.getContext('2d')", "null", "getContext(1,7)" },
        { "var c = canvasOf(); var gl = c.getContext('webgl'); c.getContext('webgl') === gl && gl.canvas === c", "true",
            "getContext(1,7)" },
        { "var c = canvasOf(); c.getContext('2d'); c.getContext('webgl')", "null", "getContext(0,7)" },
        { "[canvasOf().clientWidth, canvasOf().clientHeight, canvasOf().nativeTypeMarker].join()", "64,32,1", "" },
        { "var gl = canvasOf().getContext('webgl'); [gl.drawingBufferWidth, gl.drawingBufferHeight].join()", "64,32",
            "getContext(1,7)" },
        { "JSON.stringify(canvasOf().getContext('webgl').getContextAttributes())",
            "{\"alpha\":true,\"antialias\":true,\"depth\":true,\"failIfMajorPerformanceCaveat\":false,"
            "\"powerPreference\":\"default\",\"premultipliedAlpha\":true,\"preserveDrawingBuffer\":false,"
            "\"stencil\":false,\"desynchronized\":false}",
            "getContext(1,7)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.result, evalString(c.code));
        EXPECT_EQ(c.calls, take());
    }
}

TEST_F(CanvasLayer, MainCanvasAndTemporaryFiles)
{
    start(false);
    // The array's elements are evaluated left to right, so the first canvas takes the main role
    // and the second is refused it.
    EXPECT_EQ("true,false",
        evalString("[vorel_native.markMainCanvas(canvasOf()), vorel_native.markMainCanvas(canvasOf())].join()"));
    // The canvas method ends in the 2D context's native toTempFilePathSync, which is the one that
    // is recorded, so c is given its context first.
    eval("var c = canvasOf(); var ctx = c.getContext('2d'); journal.length = 0;");
    // The recorded arguments are x, y, width, height, the two destination sizes, whether the type
    // is jpg, and the quality. A missing width or height comes from the 64 by 32 canvas, and each
    // destination size falls back by itself to the source size, so destWidth 8 alone gives 8,32. A
    // quality of 0 or 1.5 is replaced by 1.
    struct {
        const char* options;
        const char* call;
    } cases[] = {
        { "", "toTempFilePathSync(0,0,64,32,64,32,false,1)" },
        { "{x: 2, y: 3, width: 10, height: 20}", "toTempFilePathSync(2,3,10,20,10,20,false,1)" },
        { "{destWidth: 8, fileType: 'jpg', quality: 0.5}", "toTempFilePathSync(0,0,64,32,8,32,true,0.5)" },
        { "{quality: 0}", "toTempFilePathSync(0,0,64,32,64,32,false,1)" },
        { "{quality: 1.5}", "toTempFilePathSync(0,0,64,32,64,32,false,1)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        eval(std::string("c.toTempFilePathSync(") + c.options + ")");
        EXPECT_EQ(c.call, take());
    }
}

// The rows run in order on one ctx and lean on what earlier rows have set. The font path is sent
// when it differs from the last one: '20px Arial' sends it, 'bold 12px Arial' sends just the size
// and flags, and the quoted 'Brush' sends no path because the row before has already chosen
// fonts/brush.ttf. Moving a row can change the calls expected of its neighbours.
TEST_F(CanvasLayer, StylesFontsAndCodesReachTheNativeSetters)
{
    start(false);
    eval("vorel_native.fontMapping = { Brush: 'fonts/brush.ttf' };");
    // Colours reach the setters as one number with red in the top byte and alpha in the lowest:
    // '#f00' is 0xFF0000FF, or 4278190335, and black at alpha 0.5 is 127, cut down from 127.5. A
    // line width is read by its leading number, so [4, 9], which turns into "4,9", gives 4. Zero,
    // negative and unreadable widths are dropped without a call.
    struct {
        const char* code;
        const char* calls;
        const char* logged;
    } cases[] = {
        { "ctx.fillStyle = '#f00'", "nativeSetFillStyle(4278190335)", "" },
        { "ctx.fillStyle = 'transparent'", "nativeSetFillStyle(0)", "" },
        // A colour that does not parse changes nothing: the last one stays, as in a browser.
        { "ctx.fillStyle = 'no colour'", "", "parseColorString failed: (no colour)" },
        { "ctx.strokeStyle = 'rgb(1, 2)'", "",
            "parseColorString error: rgb(1, 2) wrong format|parseColorString failed: (rgb(1, 2))" },
        { "ctx.strokeStyle = 'rgba(0, 0, 0, 0.5)'", "nativeSetStrokeStyle(127)", "" },
        { "ctx.lineWidth = 3", "nativeSetLineWidth(3)", "" },
        { "ctx.lineWidth = '2.5'", "nativeSetLineWidth(2.5)", "" },
        { "ctx.lineWidth = [4, 9]", "nativeSetLineWidth(4)", "" },
        { "ctx.lineWidth = 0", "", "" },
        { "ctx.lineWidth = -1", "", "" },
        { "ctx.lineWidth = NaN", "", "" },
        { "ctx.lineWidth = 'wide'", "", "" },
        { "ctx.lineWidth = {}", "", "" },
        { "ctx.lineCap = 'round'", "nativeSetLineCap(1)", "" },
        { "ctx.lineCap = 'odd'", "nativeSetLineCap(0)", "" },
        { "ctx.font = '20px Arial'", "nativeSetFontPath(\"Arial\") nativeSetFontInfo(20,false,false)", "" },
        { "ctx.font = 'bold 12px Arial'", "nativeSetFontInfo(12,true,false)", "" },
        { "ctx.font = 'italic bold 7.5px Brush'",
            "nativeSetFontPath(\"fonts/brush.ttf\") nativeSetFontInfo(7.5,true,true)", "" },
        { "ctx.font = \"16px 'Brush'\"", "nativeSetFontInfo(16,false,false)", "" },
        { "ctx.font = 'serif'", "", "" },
        { "ctx.font = 'bold, 30px Arial, sans-serif'",
            "nativeSetFontPath(\"Arial, sans-serif\") nativeSetFontInfo(30,true,false)", "" },
        { "ctx.textAlign = 'left'", "", "" },
        { "ctx.textAlign = 'center'", "nativeSetTextAlign(\"center\")", "" },
        { "ctx.textBaseline = 'top'", "nativeSetTextBaseline(\"top\")", "" },
        { "ctx.globalAlpha = 1", "", "" },
        { "ctx.globalAlpha = 0.5", "nativeSetGlobalAlpha(0.5)", "" },
        { "ctx.arc(1, 2, 3, 0, 1)", "nativeArc(1,2,3,0,1,false)", "" },
        { "ctx.arc(1, 2, 3, 0, 1, true)", "nativeArc(1,2,3,0,1,true)", "" },
        { "String(ctx.measureText('hi').width)", "nativeGetTextWidth(\"hi\")", "" },
        { "ctx.setLineDash([1, 2])", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t before = m_runtime->logLines().size();
        eval(c.code);
        EXPECT_EQ(c.calls, take());
        EXPECT_EQ(c.logged, logged(before));
    }
    // The getters hand back the strings the script assigned, not what was parsed out of them. The
    // refused 'no colour' has left 'transparent' in place.
    EXPECT_EQ("bold, 30px Arial, sans-serif,transparent,rgba(0, 0, 0, 0.5),0.5",
        evalString("[ctx.font, ctx.fillStyle, ctx.strokeStyle, ctx.globalAlpha].join()"));

    const char* names[] = { "source-over", "source-in", "source-out", "source-atop", "destination-over",
        "destination-in", "destination-out", "destination-atop", "lighter", "copy", "xor" };
    // A mode's code is its place in names counted from 1, so the order of the array matters:
    // 'copy' stands tenth and is sent as 10.
    for (int code = 1; code <= 11; ++code) {
        SCOPED_TRACE(names[code - 1]);
        eval(std::string("ctx.globalCompositeOperation = '") + names[code - 1] + "'");
        EXPECT_EQ("nativeSetComposite(" + std::to_string(code) + ")", take());
    }
    // An unknown mode is neither sent nor stored, so the getter still gives the last mode of the
    // loop.
    eval("ctx.globalCompositeOperation = 'multiply'");
    EXPECT_EQ("", take());
    EXPECT_EQ("xor", evalString("ctx.globalCompositeOperation"));
}

TEST_F(CanvasLayer, GradientsImageDataAndDrawImage)
{
    start(false);
    // Linear: x0, y0, x1, y1 as f32, then offset f32 and colour u32 per stop.
    eval("var g = ctx.createLinearGradient(0, 1, 2, 3); g.addColorStop(0.5, '#ff0000'); ctx.fillStyle = g;");
    // The recorder prints a Float32Array as the bytes of its buffer, which shows floats and packed
    // colours alike. With the low byte first, 1 is 0,0,128,63, the offset 0.5 is 0,0,0,63 and red
    // is 255,0,0,255. The leading 0 stands for a linear gradient, where the radial one below has
    // 1.
    EXPECT_EQ("nativeSetFillStyle(0,f32[0,0,0,0,0,0,128,63,0,0,0,64,0,0,64,64,0,0,0,63,255,0,0,255])", take());
    eval("var r = ctx.createRadialGradient(1, 1, 0, 1, 1, 2); ctx.strokeStyle = r;");
    // Both circles as x, y and radius make six floats. No stop was added, so the array ends after
    // 24 bytes.
    EXPECT_EQ("nativeSetStrokeStyle(1,f32[0,0,128,63,0,0,128,63,0,0,0,0,0,0,128,63,0,0,128,63,0,0,0,64])", take());

    // Image data takes four bytes a pixel, so 2 by 3 gives 24, and reading 3 by 4 hands the native
    // method a 48-byte array. putImageData cuts 1.7 to 1 and takes a missing dirty size from the
    // image, here the height 8. drawImage accepts two, four or eight numbers after the image;
    // three throw, and a missing image throws an error of its own, even with no arguments at all.
    struct {
        const char* code;
        const char* result;
        const char* calls;
    } cases[] = {
        { "var d = ctx.createImageData(2, 3); [d.width, d.height, d.data.length, d.data[5]].join()", "2,3,24,0", "" },
        { "var d = ctx.createImageData(); [d.width, d.height].join()", "1,1", "" },
        { "var d = ctx.createImageData({width: 4, height: 1}); d.data.length", "16", "" },
        { "var d = ctx.getImageData(1, 2, 3, 4); [d.width, d.height, d.data.length].join()", "3,4,48",
            "nativeGetImageData(1,2,3,4,bytes48)" },
        { "ctx.putImageData({width: 64, height: 8, data: new Uint8ClampedArray(2048)}, 1.7, 2, 0, 0, 10)", "undefined",
            "nativePutImageData(bytes2048,64,8,1,2,0,0,10,8)" },
        { "ctx.putImageData({width: 64, height: 8, data: new Uint8ClampedArray(2048)}, 5, 6)", "undefined",
            "nativePutImageData(bytes2048,64,8,5,6,0,0,64,8)" },
        { "ctx.putImageData(null, 1, 2)", "undefined", "" },
        { "ctx.drawImage({nativeImage: 'img'}, 1, 2)", "undefined", "nativeDrawImage(\"img\",1,2)" },
        { "ctx.drawImage({nativeImage: 'img'}, 1, 2, 3, 4)", "undefined", "nativeDrawImage(\"img\",1,2,3,4)" },
        { "ctx.drawImage(canvasOf(), 1, 2, 3, 4, 5, 6, 7, 8)", "undefined",
            "nativeDrawCanvas([object Object],1,2,3,4,5,6,7,8)" },
        { "try { ctx.drawImage({nativeImage: 'img'}, 1, 2, 3) } catch (e) { e.message }", "ARGUMENTS_NUMBER_ERR", "" },
        { "try { ctx.drawImage(undefined, 1, 2) } catch (e) { e.message }", "INVALID_STATE_ERR", "" },
        { "try { ctx.drawImage() } catch (e) { e.message }", "INVALID_STATE_ERR", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.result, evalString(c.code));
        EXPECT_EQ(c.calls, take());
    }
}

// The argument count picks the form: six for texImage2D and seven for texSubImage2D mean an image
// or canvas as source, and nine mean raw pixels, passed on as they are even when null. In the
// short form a canvas goes to the _canvas method, while a nativeImage is unwrapped first. The
// other counts tried here make no native call and leave one log line naming the count.
TEST_F(CanvasLayer, TextureUploadsChooseTheNativeCallForTheirSource)
{
    start(false);
    eval("var gl = canvasOf().getContext('webgl'); journal.length = 0;");
    struct {
        const char* code;
        const char* calls;
        const char* logged;
    } cases[] = {
        { "gl.texImage2D(1, 0, 2, 3, 4, canvasOf())", "texImage2D_canvas(1,0,2,3,4,[object Object])", "" },
        { "gl.texImage2D(1, 0, 2, 3, 4, {nativeImage: 'img'})", "texImage2D(1,0,2,3,4,\"img\")", "" },
        { "gl.texImage2D(1, 0, 2, 1, 1, 0, 3, 4, null)", "texImage2D(1,0,2,1,1,0,3,4,null)", "" },
        { "gl.texImage2D(1, 0, 2)", "", "texImage2D numargs = 3" },
        { "gl.texSubImage2D(1, 0, 0, 0, 3, 4, canvasOf())", "texSubImage2D_canvas(1,0,0,0,3,4,[object Object])", "" },
        { "gl.texSubImage2D(1, 0, 0, 0, 3, 4, {nativeImage: 'img'})", "texSubImage2D(1,0,0,0,3,4,\"img\")", "" },
        { "gl.texSubImage2D(1, 0, 0, 0, 3, 4, 5, 6, null)", "texSubImage2D(1,0,0,0,3,4,5,6,null)", "" },
        { "gl.texSubImage2D(1, 0)", "", "texSubImage2D numargs = 2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t before = m_runtime->logLines().size();
        eval(c.code);
        EXPECT_EQ(c.calls, take());
        EXPECT_EQ(c.logged, logged(before));
    }
}

TEST_F(CanvasLayer, ReadingTheCanvasBackFlushesFirst)
{
    start(true);
    eval("var c = canvasOf(); var ctx2 = c.getContext('2d'); journal.length = 0; ctx2.save(); "
         "c.toDataURL('image/png');");
    // The save() is still waiting in the batch when toDataURL is called. Without the flush in
    // front, the canvas would be read before the commands already issued had been carried out.
    EXPECT_EQ("flush toDataURL(\"image/png\")", take());
}

TEST_F(CanvasLayer, ATickFlushesEvenWhenAFrameCallbackThrows)
{
    start(true);
    eval("requestAnimationFrame(function () { ctx.save(); throw new Error('frame failed'); });");
    // The error has to come out of onTick to its caller, and the flush has to happen all the same,
    // or the save() written before the throw would stay behind in the buffer.
    EXPECT_EQ("Error: frame failed", evalString("try { vorel_native.onTick(16); 'no throw' } catch (e) { String(e) }"));
    EXPECT_EQ("flush", take());
}

TEST_F(CanvasLayer, ACanvasCreatedAsMainIsTheMainCanvas)
{
    start(false);
    // createCanvas(true) has already taken the main role, so this first explicit mark is refused,
    // where a first mark without it is granted.
    EXPECT_EQ("false", evalString("vorel_native.createCanvas(true); vorel_native.markMainCanvas(canvasOf())"));
}

TEST_F(CanvasLayer, FontMappingOnTheEngineObject)
{
    start(false);
    eval("vorel.registerFontMapping('Brush', 'fonts/brush.ttf'); ctx.font = '10px Brush';");
    EXPECT_EQ("nativeSetFontPath(\"fonts/brush.ttf\") nativeSetFontInfo(10,false,false)", take());
    // The display list learns of it only while it is active.
    eval("var custom = []; vorel_native.nrSetCustomFont = function (n, p) { custom.push(n + '=' + p); };"
         "vorel.registerFontMapping('A', 'a.ttf'); vorel_native.nativeRenderActive = true;"
         "vorel.registerFontMapping('B', 'b.ttf');");
    // 'A' was registered before nativeRenderActive was set and is not handed over afterwards,
    // though fontMapping does keep it.
    EXPECT_EQ("B=b.ttf", evalString("custom.join()"));
    EXPECT_EQ("a.ttf", evalString("vorel_native.fontMapping.A"));
}

TEST_F(CanvasLayer, BatchedTwoDCallsAreWrittenAsCommands)
{
    start(true);
    // Text in the stream is packed four bytes to a word, first character lowest, and ends with a
    // zero byte. 'hi' is 0x6968, or 26984, with its zeros in the same word, while 'Mono' fills a
    // whole word and so is followed by a word of 0.
    eval("ctx.save(); ctx.translate(1.5, 2); ctx.fillStyle = '#00ff00'; ctx.fillRect(0, 0, 4, 4);"
         "ctx.fillText('hi', 3, 4); ctx.arc(1, 2, 3, 0, 1, true); ctx.drawImage({nativeImage: {imageId: 9}}, 5, 6);"
         "ctx.restore(); ctx.lineWidth = 2; ctx.font = 'bold 8px Mono';");
    EXPECT_EQ("", take()) << "nothing reaches the native methods before a flush";
    eval("vorel_native.onTick(16);");
    // The journal is read directly, because take() would also throw away the flushed words that
    // are compared next. The positions listed below are indexes into those words, 4 and 5 being
    // the operands of translate, so a command added to the script shifts the positions after it.
    EXPECT_EQ("flush", evalString("journal.join(' ')"));
    // Words as the stream reads them: 4001 and the context's id first.
    const std::string expected = "4001,1,3006,3003,1.5,2,3029,16711935,3036,0,0,4,4,3039,3,4,26984,"
                                 "3020,1,2,3,0,1,1,3027,3,9,5,6,3007,3030,2,3022,1869508429,0,3033,8,1,0";
    // The float operands' words read back as floats.
    EXPECT_EQ(expected,
        evalString("var w = flushes[0]; var f = new Float32Array(new Uint32Array(w).buffer);"
                   "var out = w.slice(); [4, 5, 9, 10, 11, 12, 14, 15, 18, 19, 20, 21, 22, 27, 28, 36]"
                   ".forEach(function (p) { out[p] = f[p]; }); out.join()"));
    take();

    // Every row leaves a rect() pending, so that a flush has to show up in the journal ahead of
    // the direct call.
    struct {
        const char* code;
        const char* calls;
    } cases[] = {
        // Answers and direct calls flush what is pending first.
        { "ctx.rect(0, 0, 1, 1); ctx.measureText('x')", "flush nativeGetTextWidth(\"x\")" },
        { "ctx.rect(0, 0, 1, 1); ctx.globalCompositeOperation = 'copy'", "flush nativeSetComposite(10)" },
        { "ctx.rect(0, 0, 1, 1); ctx.fillStyle = ctx.createLinearGradient(0, 0, 1, 1)",
            "flush nativeSetFillStyle(0,f32[0,0,0,0,0,0,0,0,0,0,128,63,0,0,128,63])" },
        { "ctx.rect(0, 0, 1, 1); ctx.putImageData(ctx.createImageData(1, 1), 0, 0)",
            "flush nativePutImageData(bytes4,1,1,0,0,0,0,1,1)" },
        { "ctx.rect(0, 0, 1, 1); ctx.getImageData(0, 0, 1, 1)", "flush nativeGetImageData(0,0,1,1,bytes4)" },
        // A text too large for an empty buffer flushes and goes to the native method.
        { "ctx.rect(0, 0, 1, 1); ctx.fillText(new Array(400000).join('x'), 1, 2); ctx.stroke(); "
          "vorel_native.onTick(16)",
            "flush fillText(" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        eval(c.code);
        const std::string calls = take();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The oversized row needs it, since its journal goes on with the whole text
        // and a second flush.
        EXPECT_EQ(0u, calls.rfind(c.calls, 0)) << calls;
    }
    // The oversized text reached the native method whole, between the
    // commands written before and after it.
    eval("ctx.rect(0, 0, 1, 1); ctx.fillText(new Array(400000).join('x'), 1, 2); ctx.stroke(); vorel_native.onTick(16);"
         "var last = journal[1];");
    // 'fillText(' is nine characters long, so the slice begins at the opening quote and the search
    // from 10 finds the closing one. Joining 400000 empty slots puts an x into each of the 399999
    // gaps.
    EXPECT_EQ("399999", evalString("String(JSON.parse(last.slice(9, last.indexOf('\"', 10) + 1)).length)"));
    // Both flushes begin with 4001 and the context's id, so word 2 is the first command: rect in
    // the first flush, stroke in the second.
    EXPECT_EQ("flush,flush,3037,3017", evalString("[journal[0], journal[2], flushes[0][2], flushes[1][2]].join()"));
}
