// The GL batch command stream in a started runtime: scripts write command
// buffers through Uint32Array and Float32Array views of one ArrayBuffer and
// run them with GLBatch.nativeFlushCmd on offscreen WebGL contexts, whose
// pixels are read back.
#include "RecordingRuntime.h"
#include "WebGLReadBack.h"

#include "rt2/base/Log.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/graphics/BatchObject.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "tests/support/LogCapture.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

// The scripts write this size out as a plain 16, in makeContext and in both viewport calls, so it
// has to change together with them. readBack reads a canvasSize by canvasSize square, and the
// pixel coordinates in the tests are chosen for it.
constexpr int canvasSize = 16;

// A small writer of the stream (u: words, f: floats, s: a string) and a scene
// drawn either by direct calls or through the stream: a blue clear, then a
// triangle moved right by a matrix uniform, coloured by a yellow texel times a
// magenta tint (red).
constexpr const char* streamScript = R"JS(
var GL = { COLOR_BUFFER_BIT: 0x4000, ARRAY_BUFFER: 0x8892, STATIC_DRAW: 0x88E4, FLOAT: 0x1406, TRIANGLES: 4,
    UNSIGNED_BYTE: 0x1401, RGBA: 0x1908, TEXTURE_2D: 0x0DE1, TEXTURE_MIN_FILTER: 0x2801, TEXTURE_MAG_FILTER: 0x2800,
    NEAREST: 0x2600, VERTEX_SHADER: 0x8B31, FRAGMENT_SHADER: 0x8B30, COMPILE_STATUS: 0x8B81, LINK_STATUS: 0x8B82,
    CURRENT_PROGRAM: 0x8B8D };
function makeContext() {
    var canvas = vorel_native.createCanvas(false);
    canvas.width = 16;
    canvas.height = 16;
    return vorel_native.getContext(canvas, 1, 1);
}
function Stream(batch, words) {
    this.batch = batch;
    this.buffer = new ArrayBuffer(words * 4);
    this.u32 = new Uint32Array(this.buffer);
    this.f32 = new Float32Array(this.buffer);
    this.u8 = new Uint8Array(this.buffer);
    this.n = 0;
}
Stream.prototype.u = function() {
    for (var i = 0; i < arguments.length; ++i)
        this.u32[this.n++] = arguments[i];
    return this;
};
Stream.prototype.f = function() {
    for (var i = 0; i < arguments.length; ++i)
        this.f32[this.n++] = arguments[i];
    return this;
};
Stream.prototype.s = function(text) {
    var start = this.n * 4;
    for (var i = 0; i < text.length; ++i)
        this.u8[start + i] = text.charCodeAt(i);
    this.u8[start + text.length] = 0;
    this.n += Math.floor(text.length / 4) + 1;
    return this;
};
// Runs the words written (or `count`), then starts an empty buffer.
Stream.prototype.flush = function(count) {
    this.batch.nativeFlushCmd(this.u32, count === undefined ? this.n : count);
    this.u32.fill(0);
    this.n = 0;
};
function Pool(batch) {
    this.objects = batch.nativeCreateBatchObj(50);
    this.next = 0;
}
Pool.prototype.take = function() {
    var taken = { obj: this.objects[this.next], id: this.objects[this.next + 1] };
    this.next += 2;
    return taken;
};

var VS = 'attribute vec2 a_position;\nuniform mat4 u_matrix;\n'
    + 'void main() { gl_Position = u_matrix * vec4(a_position, 0.0, 1.0); }\n';
var FS = 'precision mediump float;\nuniform sampler2D u_texture;\nuniform vec4 u_tint;\n'
    + 'void main() { gl_FragColor = texture2D(u_texture, vec2(0.5)) * u_tint; }\n';
var MATRIX = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 0, 0, 1];
var TRIANGLE = new Float32Array([-1, -1, 0, -1, -1, 0]);
var TEXEL = new Uint8Array([255, 255, 0, 255]);

function drawDirect(gl) {
    var vs = gl.createShader(GL.VERTEX_SHADER);
    gl.shaderSource(vs, VS);
    gl.compileShader(vs);
    var fs = gl.createShader(GL.FRAGMENT_SHADER);
    gl.shaderSource(fs, FS);
    gl.compileShader(fs);
    var program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.bindAttribLocation(program, 0, 'a_position');
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.viewport(0, 0, 16, 16);
    gl.clearColor(0, 0, 1, 1);
    gl.clear(GL.COLOR_BUFFER_BIT);
    var texture = gl.createTexture();
    gl.bindTexture(GL.TEXTURE_2D, texture);
    gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, GL.NEAREST);
    gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER, GL.NEAREST);
    gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 1, 1, 0, GL.RGBA, GL.UNSIGNED_BYTE, TEXEL);
    var buffer = gl.createBuffer();
    gl.bindBuffer(GL.ARRAY_BUFFER, buffer);
    gl.bufferData(GL.ARRAY_BUFFER, TRIANGLE, GL.STATIC_DRAW);
    gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0);
    gl.enableVertexAttribArray(0);
    gl.uniformMatrix4fv(gl.getUniformLocation(program, 'u_matrix'), false, new Float32Array(MATRIX));
    gl.uniform1i(gl.getUniformLocation(program, 'u_texture'), 0);
    gl.uniform4f(gl.getUniformLocation(program, 'u_tint'), 1, 0, 1, 1);
    gl.drawArrays(GL.TRIANGLES, 0, 3);
}

// The same through the stream, flushing where the writer would.
function drawBatched(batch, pool, gl) {
    var s = new Stream(batch, 80000);
    var scene = { context: batch.getContextBatchId(gl), vs: pool.take(), fs: pool.take(), program: pool.take(),
        texture: pool.take(), buffer: pool.take() };
    s.u(4001, scene.context).u(94, scene.vs.id, GL.VERTEX_SHADER).u(94, scene.fs.id, GL.FRAGMENT_SHADER)
        .u(92, scene.program.id).u(95, scene.texture.id).u(90, scene.buffer.id);
    s.flush();
    batch.shaderSource(scene.context, scene.vs.obj, VS);
    batch.shaderSource(scene.context, scene.fs.obj, FS);
    s.u(17, scene.vs.id).u(17, scene.fs.id).u(2, scene.program.id, scene.vs.id).u(2, scene.program.id, scene.fs.id)
        .u(98, scene.program.id, 0).s('a_position').u(45, scene.program.id).u(78, scene.program.id);
    s.flush();
    var matrix = batch.getUniformLocation(scene.context, scene.program.obj, 'u_matrix');
    var sampler = batch.getUniformLocation(scene.context, scene.program.obj, 'u_texture');
    var tint = batch.getUniformLocation(scene.context, scene.program.obj, 'u_tint');
    s.u(89, 0, 0, 16, 16).u(13).f(0, 0, 1, 1).u(12, GL.COLOR_BUFFER_BIT).u(6, GL.TEXTURE_2D, scene.texture.id)
        .u(58, GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, GL.NEAREST).u(58, GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER, GL.NEAREST);
    s.flush();
    gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 1, 1, 0, GL.RGBA, GL.UNSIGNED_BYTE, TEXEL);
    batch.bindBuffer(scene.context, GL.ARRAY_BUFFER, scene.buffer.obj);
    gl.bufferData(GL.ARRAY_BUFFER, TRIANGLE, GL.STATIC_DRAW);
    s.u(4001, scene.context).u(88, 0, 2, GL.FLOAT, 0, 0, 0).u(36, 0).u(77, matrix, 0);
    s.f.apply(s, MATRIX);
    s.u(61, sampler, 0).u(71, tint).f(1, 0, 1, 1).u(33, GL.TRIANGLES, 0, 3);
    s.flush();
    return scene;
}
)JS";

// The page services the test runtime starts with. The one override leaves out the builtin scripts,
// so the globals the tests work with come from streamScript and from the tests' own evaluated
// code.
class GLBatchPageServices final : public iOSRuntimeServices {
public:
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override { return nullptr; }
};

// Starts a fresh runtime for each test, with the globals batch and pool ready in it. Tests build
// up state by evaluating script: a var from one eval call is a global that later calls can use.
// Results come back as strings, as captured log text, as native pointers or as pixels.
class GLBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Options are set through static calls and so outlive a test. Clearing first drops
        // whatever ran before, and the mode has to be in place before init runs below.
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        // The level is saved before it is changed, so that TearDown can put it back for tests that
        // run later in the same process.
        m_savedLogLevel = logLevel();
        // The unknown-command message is a debug one.
        setLogLevel(int32_t(LogLevel::Debug));
        m_services = std::make_shared<GLBatchPageServices>();
        m_context = std::make_unique<iOSNativeContext>(m_services, m_platform);
        m_context->init();
        // These two assertions leave SetUp at once when they fail. The lines below evaluate script
        // and would go through a null engine pointer otherwise.
        ASSERT_TRUE(m_context->scriptEngine);
        ASSERT_TRUE(m_context->glContext) << "no OpenGL ES 2 context: is Mesa installed?";
        // Set on the context itself after init, while the option stays at "0"; the scripts
        // evaluated from here on run with this value.
        m_context->runtimeMode = 1;
        // The script must come before the next line, which already calls its Pool constructor.
        // Each test so gets its own pool of 50 objects, and tests take from it without giving any
        // back.
        eval(streamScript);
        eval("var batch = new vorel_native.GLBatch(); var pool = new Pool(batch);");
    }
    // GoogleTest calls this also when an assertion in SetUp failed, so the context may be half set
    // up here.
    void TearDown() override
    {
        // The context goes first, by hand. m_platform and its event list are declared after
        // m_context, so the destructor would take them down before it, although the context was
        // built with that platform.
        m_context.reset();
        m_services.reset();
        RuntimeOptions::clear();
        setLogLevel(m_savedLogLevel);
    }

    // Reads the engine without a check, so it may be called only between a successful SetUp and
    // TearDown.
    JSGlobalContextRef ctx() { return m_context->scriptEngine->globalContext(); }
    // Evaluates in the global scope. A result that does not hold a JS value is turned into
    // undefined, so callers get a value they can convert or test without looking at the result
    // type first.
    JSValueRef eval(const std::string& source)
    {
        ScriptValue result = m_context->scriptEngine->evaluate(source, "test.js");
        return result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx());
    }
    // Lets a test compare several answers in one go: the script joins them, as in
    // "true,false,true", and the expectation shows the whole list when one is wrong.
    std::string evalString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }
    // What evaluating `source` logged.
    std::string logOf(const std::string& source)
    {
        // The capture starts before the script runs and is taken right after, so the text holds
        // this evaluation's messages and none from the set-up before it.
        LogCapture capture;
        eval(source);
        return capture.take();
    }
    // Gives the native object behind a script expression, or null when the expression is no
    // object. The pointer is borrowed: the tests name script globals here, which keep the object
    // alive while the pointer is used.
    template <typename T> T* nativeValue(const std::string& expression)
    {
        JSValueRef value = eval(expression);
        if (!JSValueIsObject(ctx(), value))
            return nullptr;
        return nativeOf<T>(JSValueToObject(ctx(), value, nullptr));
    }
    // The context's drawing, bottom row first.
    std::vector<uint8_t> readBack(const std::string& context)
    {
        // A wrong expression is reported here with its text. The empty result that follows lets
        // the caller go on without a null context.
        auto* gl = nativeValue<WebGLRenderingContext>(context);
        EXPECT_TRUE(gl) << context << " is no WebGL context";
        if (!gl)
            return {};
        return readWebGLPixels(*gl, canvasSize);
    }
    // Reads the whole canvas for each pixel asked for. y counts from the bottom row, so y = 1 is
    // near clip coordinate -1 and y = 14 near +1.
    std::array<uint8_t, 4> pixelAt(const std::string& context, int x, int y)
    {
        return pixelOf(readBack(context), canvasSize, x, y);
    }

    std::shared_ptr<GLBatchPageServices> m_services;
    // Built in SetUp from m_services and m_platform, and reset in TearDown ahead of both.
    std::unique_ptr<iOSNativeContext> m_context;

private:
    int32_t m_savedLogLevel { 0 };
    // Must stay above m_platform: members are built in the order of declaration, and the platform
    // is constructed with this list.
    EventList m_platformEvents;
    RecordingPlatform m_platform { m_platformEvents };
};

using Rgba = std::array<uint8_t, 4>;
// The four colours use just 0 and 255 in each channel, which the drawings reach exactly, so pixels
// are compared for equality with no tolerance.
constexpr Rgba red { 255, 0, 0, 255 };
constexpr Rgba green { 0, 255, 0, 255 };
constexpr Rgba blue { 0, 0, 255, 255 };
// What the table tests clear to before each row. A pixel still black afterwards means that the
// green marker clear did not run.
constexpr Rgba black { 0, 0, 0, 255 };

} // namespace

// Draws one scene twice, on two contexts, and compares all pixels. The few fixed pixels checked
// after that guard against both drawings being wrong in the same way, for example both empty.
TEST_F(GLBatchTest, BatchedSceneMatchesTheDirectOne)
{
    // One evaluation holds both drawings, so the log covers the direct calls as well as the
    // stream. The globals direct, batched and scene stay behind for the checks below.
    const std::string log = logOf("var direct = makeContext(); drawDirect(direct);"
                                  "var batched = makeContext(); var scene = drawBatched(batch, pool, batched);");
    // Pixels could match by luck although a command was refused. Neither the stream reader nor the
    // WebGL calls may have logged a complaint.
    EXPECT_EQ(std::string::npos, log.find("glbatch")) << log;
    EXPECT_EQ(std::string::npos, log.find("WebGL.")) << log;
    const std::vector<uint8_t> direct = readBack("direct");
    const std::vector<uint8_t> batched = readBack("batched");
    // An assertion, so a size difference is reported by itself and not as a wrong drawing.
    ASSERT_EQ(direct.size(), batched.size());
    EXPECT_TRUE(direct == batched) << "the batched drawing differs from the direct one";
    // The triangle, moved right by the matrix, is the texel times the tint;
    // the rest is the clear colour.
    EXPECT_EQ(red, pixelAt("batched", 5, 1));
    // The matrix is column-major, so its element 12 moves x by 0.5 and the corners become (-0.5,
    // -1), (0.5, -1) and (-0.5, 0). On 16 pixels that is (4, 0), (12, 0) and (4, 8). Pixel (5, 1)
    // lies inside; (2, 1) lies left of x = 4. Without the matrix the triangle would start at x = 0
    // and cover (2, 1), so this pixel shows that the uniform arrived.
    EXPECT_EQ(blue, pixelAt("batched", 2, 1));
    // Far from the triangle with or without the matrix, so it shows the clear colour and that the
    // clear reached the upper right of the canvas.
    EXPECT_EQ(blue, pixelAt("batched", 14, 14));
    // The BatchObjects hold the objects the stream made.
    EXPECT_EQ("true,true,true,true",
        evalString(
            "[batch.isProgram(scene.context, scene.program.obj), batch.isShader(scene.context, scene.vs.obj),"
            " batch.isTexture(scene.context, scene.texture.obj), batch.isBuffer(scene.context, scene.buffer.obj)]"
            ".join()"));
}

// The selected context belongs to the batch and not to a run, so a writer need not repeat command
// 4001 in each buffer. The test uses two contexts, since a wrong selection shows up as colour on
// the other canvas.
TEST_F(GLBatchTest, SelectCommandSwitchesContextsAndPersistsBetweenRuns)
{
    // One buffer clears both contexts: a selected and cleared to red, then b selected and cleared
    // to green. The run ends with b selected, which the next evaluation relies on.
    eval("var a = makeContext(), b = makeContext();"
         "var ida = batch.getContextBatchId(a), idb = batch.getContextBatchId(b);"
         "var s = new Stream(batch, 64);"
         "s.u(4001, ida).u(13).f(1, 0, 0, 1).u(12, GL.COLOR_BUFFER_BIT)"
         " .u(4001, idb).u(13).f(0, 1, 0, 1).u(12, GL.COLOR_BUFFER_BIT); s.flush();");
    // Ids must be positive, since 0 is the answer for something that is no context, and they must
    // differ, or the second select would hit the first canvas.
    EXPECT_EQ("true", evalString("ida > 0 && idb > 0 && ida != idb"));
    EXPECT_EQ(red, pixelAt("a", 8, 8));
    EXPECT_EQ(green, pixelAt("b", 8, 8));

    // A run without a select command goes on with the context selected last,
    // also after a run that an unknown command ended.
    const std::string log = logOf("s.u(13).f(0, 0, 1, 1).u(4242).u(12, GL.COLOR_BUFFER_BIT); s.flush();"
                                  "s.u(12, GL.COLOR_BUFFER_BIT); s.flush();");
    // The first run sets blue as b's clear colour and then stops at 4242, so its clear never runs.
    // The second run holds nothing but a clear. b can turn blue only if the colour set before the
    // stop was kept and b is still selected.
    EXPECT_NE(std::string::npos, log.find("glbatch unknown command: 4242")) << log;
    // The clears without a select must not have reached a.
    EXPECT_EQ(red, pixelAt("a", 8, 8));
    EXPECT_EQ(blue, pixelAt("b", 8, 8));

    // A context keeps its id; what is not a rendering context has none.
    struct Row {
        // Evaluated after the streams above, with a, b, ida and idb still defined as globals.
        const char* expression;
        const char* expected;
    } rows[] = {
        { "batch.getContextBatchId(a) == ida", "true" },
        { "batch.getContextBatchId({})", "0" },
        { "batch.getContextBatchId(batch)", "0" },
        { "batch.getContextBatchId()", "0" },
        { "batch.getContextBatchId(pool.take().obj)", "0" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(row.expected, evalString(row.expression));
    }
}

// Each row feeds one bad or odd piece of stream, followed in most rows by a marker clear to green.
// The log shows how it was reported and the colour of the canvas shows whether the commands after
// it still ran.
TEST_F(GLBatchTest, MalformedStreamsAreLoggedAndHarmless)
{
    // The buffer called small has exactly the 9 words that begin (2) and tail (1 + 4 + 2) write. A
    // count of 10 is therefore one word too many, while the 9 real words form a complete stream.
    // The objects are made once here and shared by the rows.
    eval("var gl = makeContext(); var id = batch.getContextBatchId(gl); var s = new Stream(batch, 80000);"
         "var small = new Stream(batch, 9);"
         "var buffer = pool.take(), program = pool.take(), texture = pool.take(), empty = pool.take();"
         "s.u(4001, id).u(90, buffer.id).u(92, program.id).u(95, texture.id).u(3, GL.ARRAY_BUFFER, buffer.id); "
         "s.flush();"
         "function begin(stream) { (stream || s).u(4001, id); }"
         // The marker: a green clear, run only when the run gets that far.
         "function tail(stream) { (stream || s).u(13).f(0, 1, 0, 1).u(12, GL.COLOR_BUFFER_BIT); }");
    // The rows fall into groups. When the reader cannot tell where the next command starts (an
    // unknown id, operands cut off), the run ends there. When a command of known length names a
    // missing object, that command alone is skipped. With a lost context, commands are skipped
    // until another one is selected.
    struct Row {
        const char* name;
        // Word numbers in the expected text count from the start of the buffer. In "operands cut
        // off by the count", begin fills words 0 and 1, command 13 and its four floats words 2 to
        // 6, and command 12 is word 7. Its operand is word 8, which a count of 8 leaves out. In
        // the string row the text 'a_position' takes words 5 to 7, and a count of 7 drops the
        // last.
        const char* code;
        const char* logged; // empty: nothing about the stream is logged
        // For the counts larger than the buffer this is true: the error is logged and the words
        // that do exist are run all the same. A negative count runs nothing.
        bool tailRuns;
    } rows[] = {
        { "unknown id", "begin(); s.u(999); tail(); s.flush()", "glbatch unknown command: 999", false },
        { "id 0", "begin(); s.u(0); tail(); s.flush()", "glbatch unknown command: 0", false },
        { "finish is no command", "begin(); s.u(37); tail(); s.flush()", "glbatch unknown command: 37", false },
        { "gap in the 2D ids", "begin(); s.u(3008); tail(); s.flush()", "glbatch unknown command: 3008", false },
        { "id past the context commands", "begin(); s.u(4006); tail(); s.flush()", "glbatch unknown command: 4006",
            false },
        { "operands cut off by the count", "begin(); s.u(13).f(0, 1, 0, 1).u(12, GL.COLOR_BUFFER_BIT); s.flush(8)",
            "glbatch: command 12 at word 7 runs past the end", false },
        { "string cut off by the count", "begin(); s.u(98, program.id, 0).s('a_position'); tail(); s.flush(7)",
            "glbatch: command 98 at word 2 runs past the end", false },
        { "string without its words", "begin(); s.u(98, program.id, 0); s.flush(5)",
            "glbatch: command 98 at word 2 runs past the end", false },
        { "drawImage count past the end", "begin(); s.u(3027, 0xffffffff, 0); tail(); s.flush()",
            "glbatch: command 3027 at word 2 runs past the end", false },
        { "count larger than the buffer", "begin(small); tail(small); small.flush(10)",
            "word count 10 is more than the buffer's 9 words", true },
        { "huge count", "begin(small); tail(small); small.flush(0x7fffffff)",
            "word count 2147483647 is more than the buffer's 9 words", true },
        { "negative count", "begin(); tail(); s.flush(-8)", "glbatch: bad word count -8", false },
        { "no buffer", "begin(); tail(); batch.nativeFlushCmd({}, s.n); s.n = 0", "is more than the buffer's 0 words",
            false },
        { "unknown context", "s.u(4001, 77); tail(); s.flush()", "glbatch: gl context is lost", false },
        { "context id 0", "s.u(4001, 0); tail(); s.flush()", "glbatch: gl context is lost", false },
        { "no context selected", "s.u(4001, 77); s.flush(); tail(); s.flush()", "glbatch: gl context is lost", false },
        // Only the lost context's commands are skipped: a red clear for it,
        // then the marker on the live one.
        { "commands after a lost context's",
            "s.u(4001, 77).u(13).f(1, 0, 0, 1).u(12, GL.COLOR_BUFFER_BIT); begin(); tail(); s.flush()",
            "glbatch: gl context is lost", true },
        { "unknown object", "begin(); s.u(2, 12345, 12346); tail(); s.flush()", "glbatch: batch object is lost", true },
        { "object id 0", "begin(); s.u(17, 0); tail(); s.flush()", "glbatch: batch object is lost", true },
        { "useProgram with id 0", "begin(); s.u(78, 0); tail(); s.flush()", "glbatch: batch object is lost", true },
        { "object of the wrong kind", "begin(); s.u(6, GL.TEXTURE_2D, buffer.id); tail(); s.flush()",
            "glbatch: webgl object is lost", true },
        { "empty object", "begin(); s.u(2, program.id, empty.id); tail(); s.flush()", "glbatch: webgl object is lost",
            true },
        { "create on an unknown object", "begin(); s.u(90, 999999); tail(); s.flush()", "glbatch: batch object is lost",
            true },
        { "delete of an unknown object", "begin(); s.u(21, 999999); tail(); s.flush()", "", true },
        { "deleteShader of another kind", "begin(); s.u(25, buffer.id); tail(); s.flush()", "", true },
        { "2D command on a WebGL context",
            "begin(); s.u(3006).u(3013).f(1, 2).u(3039).f(0, 0).s('hi'); tail();"
            " s.flush()",
            "", true },
        { "image that does not exist",
            "begin(); s.u(6, GL.TEXTURE_2D, texture.id).u(96, GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE,"
            " 424242); tail(); s.flush()",
            "", true },
        { "hint only makes the context current", "begin(); s.u(43, 0x8192, 0x1102); tail(); s.flush()", "", true },
    };
    // The rows share one context and one stream, so each has to leave s empty. Stream.flush does
    // that; the row that calls nativeFlushCmd directly resets s.n itself.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Direct calls paint the canvas black first, so green left by an earlier row cannot pass
        // for this row's marker.
        eval("gl.clearColor(0, 0, 0, 1); gl.clear(GL.COLOR_BUFFER_BIT);");
        // A script exception is caught and its text written to the console, so that a row which
        // throws does so visibly instead of just ending early.
        const std::string log = logOf(std::string("try { ") + row.code + " } catch (e) { console.log(String(e)) }");
        // An empty string in the table asks for silence: the log may hold other messages, but none
        // that mention glbatch.
        if (*row.logged)
            EXPECT_NE(std::string::npos, log.find(row.logged)) << log;
        else
            EXPECT_EQ(std::string::npos, log.find("glbatch")) << log;
        // One pixel is enough, because the marker is a clear and covers the whole canvas.
        EXPECT_EQ(row.tailRuns ? green : black, pixelAt("gl", 8, 8));
    }
    // Nothing above broke the objects or the context.
    EXPECT_EQ("true,false,true",
        evalString("[batch.isBuffer(id, buffer.obj), batch.isShader(id, buffer.obj),"
                   " batch.isTexture(id, texture.obj)].join()"));
    // Red is used by no marker above, so this clear must come from a stream that still works after
    // all the bad ones.
    eval("begin(); s.u(13).f(1, 0, 0, 1).u(12, GL.COLOR_BUFFER_BIT); s.flush();");
    EXPECT_EQ(red, pixelAt("gl", 8, 8));
}

// An id that names no object and an object of the wrong kind are handled differently by command
// 78: the first leaves the program alone, the second unbinds it.
TEST_F(GLBatchTest, UseProgramWithIdZeroKeepsTheProgramInUse)
{
    // The new stream s has no select command. drawBatched left its context selected in the batch,
    // and the program of the scene in use.
    eval("var gl = makeContext(); var scene = drawBatched(batch, pool, gl); var s = new Stream(batch, 16);");
    // Compared as text, which is enough here: the string of a program object differs from "null",
    // the string when no program is in use.
    const std::string before = evalString("String(gl.getParameter(GL.CURRENT_PROGRAM))");
    EXPECT_NE(std::string::npos, logOf("s.u(78, 0); s.flush();").find("glbatch: batch object is lost"));
    EXPECT_EQ(before, evalString("String(gl.getParameter(GL.CURRENT_PROGRAM))"));
    // Another kind of object unbinds it, as the WebGL call with null does.
    eval("s.u(78, scene.buffer.id); s.flush();");
    // The run before this line named a buffer, which is a live object but no program.
    EXPECT_NE(before, evalString("String(gl.getParameter(GL.CURRENT_PROGRAM))"));
}

// Destroys a context while it is the selected one and checks that neither its id nor the selection
// still leads to it, in the stream and in a synchronous call.
TEST_F(GLBatchTest, AnEntryGoesWithItsContext)
{
    // The same native object that the script's batch stands for, so the entries looked up here are
    // the ones the scripts change.
    auto* batch = nativeValue<GLBatch>("batch");
    ASSERT_TRUE(batch);
    // Made in C++ and not by script, so that this reference decides its lifetime. A context held
    // by a script object would go at some later garbage collection.
    ObjectRef<WebGLRenderingContext> doomed
        = WebGLRenderingContext::create({ m_context->glContext.get(), 1 }, nullptr, GLContext::Alpha);
    const uint32_t id = batch->getContextBatchId(doomed.get());
    // 0 would mean that no entry was made, and the rest of the test would prove nothing.
    ASSERT_NE(0u, id);
    eval("var doomed = " + std::to_string(id) + "; var s = new Stream(batch, 16);");
    // The same words as in the table below, run while the context is alive. Their silence here
    // shows that the later messages come from the context being gone.
    EXPECT_EQ(std::string::npos, logOf("s.u(4001, doomed).u(12, GL.COLOR_BUFFER_BIT); s.flush();").find("glbatch"));
    // The run above selected the id, so both lookups must give the same entry. This sets up the
    // case of losing the context that is currently selected.
    ASSERT_EQ(batch->contextEntry(id), batch->currentEntry());

    // Dropping the reference must clear both ways to the entry at once, with no run or call in
    // between.
    doomed.reset();
    EXPECT_EQ(nullptr, batch->currentEntry());
    EXPECT_EQ(nullptr, batch->contextEntry(id));
    // Three ways to reach the lost context: through the old selection, by selecting its id again,
    // and by passing the id to a synchronous call, which logs a message of its own.
    struct Row {
        const char* code;
        const char* logged;
    } rows[] = {
        { "s.u(12, GL.COLOR_BUFFER_BIT); s.flush();", "glbatch: gl context is lost" },
        { "s.u(4001, doomed).u(12, GL.COLOR_BUFFER_BIT); s.flush();", "glbatch: gl context is lost" },
        { "batch.bindBuffer(doomed, GL.ARRAY_BUFFER, pool.take().obj);", "get context failed: context lost" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_NE(std::string::npos, logOf(row.code).find(row.logged));
    }
    // The batch itself still serves other contexts.
    eval("var gl = makeContext(); s.u(4001, batch.getContextBatchId(gl)).u(13).f(0, 1, 0, 1)"
         ".u(12, GL.COLOR_BUFFER_BIT); s.flush();");
    // A live context selected after the lost one is drawn on as usual.
    EXPECT_EQ(green, pixelAt("gl", 8, 8));
}

// The pool is a flat array of pairs: a BatchObject at each even index and its id right after it.
// The ids are consecutive, so with a first id of n, index 3 holds n + 1 and index 99 holds n + 49.
TEST_F(GLBatchTest, PoolHandsOutEmptyObjectsWithTheirIds)
{
    // Order matters for one row: nativeCreateBatchObj(2) expects the id right after the pool's
    // last, so no earlier row may create objects. Counts that are zero, negative, missing or as
    // large as 1e9 give an empty array, and methods called on the wrong kind of receiver give
    // undefined.
    struct Row {
        const char* expression;
        const char* expected;
    } rows[] = {
        { "pool.objects.length", "100" },
        { "pool.objects.every(function (v, i) { return (i % 2 == 0) == (v instanceof vorel_native.BatchObject); })",
            "true" },
        { "pool.objects.every(function (v, i) { return i % 2 == 0 || v == pool.objects[1] + (i - 1) / 2; })", "true" },
        { "pool.objects[1] >= 1", "true" },
        { "batch.nativeCreateBatchObj(2)[1] == pool.objects[99] + 1", "true" },
        { "batch.nativeCreateBatchObj(0).length", "0" },
        { "batch.nativeCreateBatchObj(-4).length", "0" },
        { "batch.nativeCreateBatchObj().length", "0" },
        { "batch.nativeCreateBatchObj(1e9).length", "0" },
        { "batch.isBuffer(0, pool.objects[0])", "false" },
        { "try { new vorel_native.BatchObject(); 'made' } catch (e) { String(e) }",
            "TypeError: function is not a constructor" },
        { "new vorel_native.GLBatch() instanceof vorel_native.GLBatch", "true" },
        { "typeof batch.nativeFlushCmd.call({}, new Uint32Array(2), 2)", "undefined" },
        { "typeof batch.nativeCreateBatchObj.call(pool.objects[0], 3)", "undefined" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(row.expected, evalString(row.expression));
    }
}

// The calls outside the stream return their result immediately. Besides the good answers, the test
// pins down the answer for a wrong object: -1 for numbers, an empty string for logs, a record of
// zeros for active variables and false for the is-queries.
TEST_F(GLBatchTest, SynchronousCallsAnswerAtOnce)
{
    // An id that names no context gives every query its empty answer.
    eval("var early = pool.take();");
    // The info log is the empty string, which the join shows as nothing between two commas.
    EXPECT_EQ("-1,-1,,false",
        evalString("[batch.getProgramParameter(0, early.obj, GL.LINK_STATUS),"
                   " batch.getUniformLocation(0, early.obj, 'u'),"
                   " batch.getProgramInfoLog(0, early.obj), batch.isProgram(0, early.obj)].join()"));

    // bad is created and compiled before it has any source. The stream needs no select, as
    // drawBatched left its context selected.
    eval("var gl = makeContext(); var scene = drawBatched(batch, pool, gl); var s = new Stream(batch, 64);"
         "var bad = pool.take(); s.u(94, bad.id, GL.FRAGMENT_SHADER).u(17, bad.id); s.flush();");
    // shaderSource acts at once, while the compile waits in the buffer until flush. The source is
    // therefore in place when command 17 runs for the second time.
    eval("batch.shaderSource(scene.context, bad.obj, 'this is no shader'); s.u(17, bad.id); s.flush();");
    // Rows that pass an object of another kind, such as a shader asked for LINK_STATUS, must get
    // the empty answer and not an exception. Some queries give an empty answer even for good
    // arguments: getShaderSource returns an empty string although the source was set, and
    // getAttachedShaders and getUniform return undefined.
    struct Row {
        const char* expression;
        const char* expected;
    } rows[] = {
        { "batch.getProgramParameter(scene.context, scene.program.obj, GL.LINK_STATUS)", "1" },
        { "batch.getProgramParameter(scene.context, scene.vs.obj, GL.LINK_STATUS)", "-1" },
        { "batch.getShaderParameter(scene.context, scene.vs.obj, GL.COMPILE_STATUS)", "1" },
        { "batch.getShaderParameter(scene.context, bad.obj, GL.COMPILE_STATUS)", "0" },
        { "batch.getShaderInfoLog(scene.context, bad.obj).length > 0", "true" },
        { "batch.getShaderInfoLog(scene.context, scene.program.obj)", "" },
        { "typeof batch.getProgramInfoLog(scene.context, scene.program.obj)", "string" },
        { "batch.getAttribLocation(scene.context, scene.program.obj, 'a_position')", "0" },
        { "batch.getAttribLocation(scene.context, scene.buffer.obj, 'a_position')", "-1" },
        { "batch.getUniformLocation(scene.context, scene.program.obj, 'u_tint') >= 0", "true" },
        { "batch.getUniformLocation(scene.context, scene.program.obj, 'u_missing')", "-1" },
        { "JSON.stringify(batch.getActiveAttrib(scene.context, scene.program.obj, 0))",
            "{\"name\":\"a_position\",\"size\":1,\"type\":35664}" },
        { "JSON.stringify(batch.getActiveAttrib(scene.context, scene.program.obj, 7))",
            "{\"name\":\"\",\"size\":0,\"type\":0}" },
        { "batch.getActiveUniform(scene.context, scene.program.obj, 0).size", "1" },
        { "JSON.stringify(batch.getActiveUniform(scene.context, scene.texture.obj, 0))",
            "{\"name\":\"\",\"size\":0,\"type\":0}" },
        { "batch.isProgram(scene.context, scene.program.obj)", "true" },
        { "batch.isTexture(scene.context, scene.buffer.obj)", "false" },
        { "batch.isShader(scene.context, pool.take().obj)", "false" },
        { "batch.isFramebuffer(scene.context, scene.program.obj)", "false" },
        { "batch.isRenderbuffer(scene.context)", "false" },
        { "batch.getShaderSource(scene.context, scene.vs.obj)", "" },
        { "typeof batch.getAttachedShaders(scene.context, scene.program.obj)", "undefined" },
        { "typeof batch.getUniform(scene.program.obj, 0)", "undefined" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(row.expected, evalString(row.expression));
    }
    // A deleted shader is no shader any more; the BatchObject keeps its kind.
    eval("s.u(25, scene.vs.id); s.flush();");
    // The object was a valid shader in the table above, so the change comes from the delete
    // command alone.
    EXPECT_EQ("false", evalString("batch.isShader(scene.context, scene.vs.obj)"));
}

// A query runs on the context whose id it carries, whichever context the
// stream selected last: its GL error is that context's.
TEST_F(GLBatchTest, AQueryRunsOnTheContextItNames)
{
    // The last stream selects other, so that the selection and the context named in the queries
    // differ. Reading both error states here clears what the set-up may have left.
    eval("var gl = makeContext(); var scene = drawBatched(batch, pool, gl);"
         "var other = makeContext(); var otherId = batch.getContextBatchId(other); var s = new Stream(batch, 16);"
         "s.u(4001, otherId).u(12, GL.COLOR_BUFFER_BIT); s.flush(); gl.getError(); other.getError();");
    // Array elements are evaluated from left to right, so the query for index 99, which does not
    // exist, runs before the errors are read. Its error must be on gl, and other must have none.
    EXPECT_EQ("0,1281,0",
        evalString("[batch.getActiveUniform(scene.context, scene.program.obj, 99).size, gl.getError(),"
                   " other.getError()].join()"));
    // A query that succeeds leaves no error on either context. The error from above is already
    // gone, because getError clears what it returns.
    EXPECT_EQ("a_position,0,0",
        evalString("[batch.getActiveAttrib(scene.context, scene.program.obj, 0).name, gl.getError(),"
                   " other.getError()].join()"));
}

// A WebGL object that a context answers (a binding, from getParameter) comes
// back as the BatchObject that holds it, id and all; one that no BatchObject
// holds gets a new one, which the stream can name at once.
TEST_F(GLBatchTest, AWebGLObjectComesBackAsItsBatchObject)
{
    // Here too the scene is drawn first, so that its program is the current one and can be asked
    // for with getParameter.
    eval("var gl = makeContext(); var scene = drawBatched(batch, pool, gl); var s = new Stream(batch, 16);");
    // The rows build on one another: the third from the end of the checks on new objects leaves
    // made and direct as globals, and the last row uses them. It binds the texture by the new id
    // through the stream and must get the very same script object back as the binding.
    struct Row {
        const char* expression;
        const char* expected;
    } rows[] = {
        { "var pair = batch.batchObjectOf(gl.getParameter(GL.CURRENT_PROGRAM));"
          " [pair.length, pair[0] === scene.program.obj, pair[1] === scene.program.id].join()",
            "2,true,true" },
        { "String(batch.batchObjectOf({}))", "null" },
        { "String(batch.batchObjectOf(null))", "null" },
        { "String(batch.batchObjectOf(gl))", "null" },
        { "String(batch.batchObjectOf(pool.take().obj))", "null" },
        { "var direct = gl.createTexture(); var made = batch.batchObjectOf(direct);"
          " var again = batch.batchObjectOf(direct);"
          " [made[0] === again[0], made[1] === again[1], made[0] instanceof vorel_native.BatchObject].join()",
            "true,true,true" },
        { "s.u(4001, scene.context).u(6, GL.TEXTURE_2D, made[1]); s.flush();"
          " gl.getParameter(0x8069 /* TEXTURE_BINDING_2D */) === direct",
            "true" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(row.expected, evalString(row.expression));
    }
}

// Checks each uniform and attribute command for the values it passes on and for the number of
// words it takes up.
TEST_F(GLBatchTest, UniformAndAttributeCommandsReadTheirOperands)
{
    // The shaders add every uniform into their outputs. One that had no effect could be removed
    // when the program is linked, and its location would then be -1.
    eval(R"JS(
var gl = makeContext(); var id = batch.getContextBatchId(gl); var s = new Stream(batch, 64);
var u = { vs: pool.take(), fs: pool.take(), program: pool.take() };
s.u(4001, id).u(94, u.vs.id, GL.VERTEX_SHADER).u(94, u.fs.id, GL.FRAGMENT_SHADER).u(92, u.program.id); s.flush();
batch.shaderSource(id, u.vs.obj, 'attribute vec4 a_v;\nuniform mat2 m2;\nuniform mat3 m3;\nuniform mat4 m4;\n'
    + 'void main() { gl_Position = m4 * a_v + vec4(m3[0] + m3[1] + m3[2], 0.0) + vec4(m2[0], m2[1]); }\n');
batch.shaderSource(id, u.fs.obj, 'precision mediump float;\nuniform float f1;\nuniform vec2 f2;\nuniform vec3 f3;\n'
    + 'uniform vec4 f4;\nuniform int i1;\nuniform ivec2 i2;\nuniform ivec3 i3;\nuniform ivec4 i4;\n'
    + 'void main() { gl_FragColor = vec4(f1) + vec4(f2, 0.0, 0.0) + vec4(f3, 0.0) + f4 + vec4(float(i1))'
    + ' + vec4(vec2(i2), 0.0, 0.0) + vec4(vec3(i3), 0.0) + vec4(i4); }\n');
s.u(17, u.vs.id).u(17, u.fs.id).u(2, u.program.id, u.vs.id).u(2, u.program.id, u.fs.id).u(45, u.program.id)
    .u(78, u.program.id); s.flush();
function loc(name) { return batch.getUniformLocation(id, u.program.obj, name); }
)JS");
    // Stops here if the link failed, since the locations used in the rows would mean nothing.
    ASSERT_EQ("1", evalString("batch.getProgramParameter(id, u.program.obj, GL.LINK_STATUS)"));
    auto* batchObject = nativeValue<BatchObject>("u.program.obj");
    ASSERT_TRUE(batchObject && batchObject->as<WebGLProgram>());
    // The plain GL name, so that the values can be read back with GL calls that do not go through
    // the batch. The uniform is looked up again by its name, so a command that wrote to the wrong
    // location is noticed too.
    const GLuint program = batchObject->as<WebGLProgram>()->name();
    auto* gl = nativeValue<WebGLRenderingContext>("gl");
    ASSERT_TRUE(gl);

    // Chooses the GL call that reads the value back; integer uniforms, float uniforms and current
    // attribute values each have their own.
    enum class Read { Floats, Ints, Attribute };
    struct Row {
        // Negative integers pass through an unsigned array: -7 is stored as 4294967289 and must be
        // read as a signed word again. Where two commands set the same uniform, they use different
        // values, so the second cannot pass on what the first left behind.
        const char* command;
        const char* name; // the uniform, or the attribute index
        Read read;
        // The length also decides how many values are compared. Attribute rows list four: GL fills
        // components that were not given with 0, 0 and 1, so one float 5 reads back as 5, 0, 0, 1.
        std::vector<float> expected;
    } rows[] = {
        { "s.u(59, loc('f1')).f(2.5)", "f1", Read::Floats, { 2.5f } },
        { "s.u(60, loc('f1')).f(-3.5)", "f1", Read::Floats, { -3.5f } },
        { "s.u(61, loc('i1'), -7)", "i1", Read::Ints, { -7 } },
        { "s.u(62, loc('i1'), 9)", "i1", Read::Ints, { 9 } },
        { "s.u(63, loc('f2')).f(1, 2)", "f2", Read::Floats, { 1, 2 } },
        { "s.u(64, loc('f2')).f(3, 4)", "f2", Read::Floats, { 3, 4 } },
        { "s.u(65, loc('i2'), -1, 2)", "i2", Read::Ints, { -1, 2 } },
        { "s.u(66, loc('i2'), 3, -4)", "i2", Read::Ints, { 3, -4 } },
        { "s.u(67, loc('f3')).f(1, 2, 3)", "f3", Read::Floats, { 1, 2, 3 } },
        { "s.u(68, loc('f3')).f(4, 5, 6)", "f3", Read::Floats, { 4, 5, 6 } },
        { "s.u(69, loc('i3'), 1, -2, 3)", "i3", Read::Ints, { 1, -2, 3 } },
        { "s.u(70, loc('i3'), 4, 5, -6)", "i3", Read::Ints, { 4, 5, -6 } },
        { "s.u(71, loc('f4')).f(1, 2, 3, 4)", "f4", Read::Floats, { 1, 2, 3, 4 } },
        { "s.u(72, loc('f4')).f(5, 6, 7, 8)", "f4", Read::Floats, { 5, 6, 7, 8 } },
        { "s.u(73, loc('i4'), 1, 2, 3, -4)", "i4", Read::Ints, { 1, 2, 3, -4 } },
        { "s.u(74, loc('i4'), -5, 6, 7, 8)", "i4", Read::Ints, { -5, 6, 7, 8 } },
        { "s.u(75, loc('m2'), 0).f(1, 2, 3, 4)", "m2", Read::Floats, { 1, 2, 3, 4 } },
        { "s.u(76, loc('m3'), 0).f(1, 2, 3, 4, 5, 6, 7, 8, 9)", "m3", Read::Floats, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { "s.u(77, loc('m4'), 0).f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", "m4", Read::Floats,
            { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
        { "s.u(80, 3).f(5)", "3", Read::Attribute, { 5, 0, 0, 1 } },
        { "s.u(81, 3).f(6)", "3", Read::Attribute, { 6, 0, 0, 1 } },
        { "s.u(82, 3).f(1, 2)", "3", Read::Attribute, { 1, 2, 0, 1 } },
        { "s.u(83, 3).f(3, 4)", "3", Read::Attribute, { 3, 4, 0, 1 } },
        { "s.u(84, 3).f(1, 2, 3)", "3", Read::Attribute, { 1, 2, 3, 1 } },
        { "s.u(85, 3).f(4, 5, 6)", "3", Read::Attribute, { 4, 5, 6, 1 } },
        { "s.u(86, 3).f(1, 2, 3, 4)", "3", Read::Attribute, { 1, 2, 3, 4 } },
        { "s.u(87, 3).f(5, 6, 7, 8)", "3", Read::Attribute, { 5, 6, 7, 8 } },
        // A NaN number operand reads as 0, as the direct call's argument does.
        { "s.u(59, loc('f1')).f(NaN)", "f1", Read::Floats, { 0 } },
        { "s.u(86, 3).f(1, NaN, 3, NaN)", "3", Read::Attribute, { 1, 0, 3, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // Black again before each row, so that the green marker counts for this command alone.
        eval("gl.clearColor(0, 0, 0, 1); gl.clear(GL.COLOR_BUFFER_BIT);");
        // The green clear after the command runs only when its length was right.
        const std::string log = logOf(std::string("s.u(4001, id); ") + row.command
            + "; s.u(13).f(0, 1, 0, 1).u(12, GL.COLOR_BUFFER_BIT);"
              " s.flush();");
        // A command that took a word too few or too many would leave the reader inside the
        // operands, where the next word is no valid command start. That shows as a logged message
        // or as a missing green clear.
        EXPECT_EQ(std::string::npos, log.find("glbatch")) << log;
        EXPECT_EQ(green, pixelAt("gl", 8, 8));
        // The GL calls below act on whichever context is current, so this one is made current
        // first.
        gl->makeCurrent();
        // Zeroed, with room for the largest case: 16 floats for a mat4, and 4 integers for an
        // ivec4.
        std::array<float, 16> floats {};
        std::array<GLint, 4> ints {};
        if (row.read == Read::Attribute)
            glGetVertexAttribfv(GLuint(std::stoi(row.name)), GL_CURRENT_VERTEX_ATTRIB, floats.data());
        else if (row.read == Read::Ints)
            glGetUniformiv(program, glGetUniformLocation(program, row.name), ints.data());
        else
            glGetUniformfv(program, glGetUniformLocation(program, row.name), floats.data());
        // Integers are turned into floats so that one expected list serves all kinds; the small
        // values used here convert exactly.
        std::vector<float> read;
        for (size_t i = 0; i < row.expected.size(); ++i)
            read.push_back(row.read == Read::Ints ? float(ints[i]) : floats[i]);
        EXPECT_EQ(row.expected, read);
    }
}

// Commands 4004 and 4005 set the width and the height. They must change the canvas that script
// sees as well as the native context, and may be mixed with a present.
TEST_F(GLBatchTest, ContextCommandsResizeTheCanvas)
{
    // The canvas is made here and not by makeContext, because the test needs the canvas object
    // itself to read its size.
    eval("var canvas = vorel_native.createCanvas(false); canvas.width = 16; canvas.height = 16;"
         "var gl = vorel_native.getContext(canvas, 1, 1); var s = new Stream(batch, 32);");
    // 4002 takes three operands and does nothing; 4003 presents.
    const std::string log = logOf("s.u(4001, batch.getContextBatchId(gl)).u(4002, 1, 2, 3).u(4004, 8).u(4003)"
                                  ".u(4005, 4); s.flush();");
    // Had 4002 not skipped its three operands, the reader would have taken them for commands and
    // lost its place before the resizes.
    EXPECT_EQ(std::string::npos, log.find("glbatch")) << log;
    // Both sides differ from the starting size of 16 and from each other, so a command that was
    // ignored or set the wrong side is noticed.
    EXPECT_EQ("8x4", evalString("canvas.width + 'x' + canvas.height"));
    auto* gl = nativeValue<WebGLRenderingContext>("gl");
    ASSERT_TRUE(gl);
    // The drawing side has to follow the canvas: the native context reports the same 8 by 4 as the
    // script properties.
    EXPECT_EQ(8u, gl->width());
    EXPECT_EQ(4u, gl->height());
}
