// The canvas and WebGL script layer of the built-in shims in a started
// runtime on offscreen Mesa, with the GL command batch writer off and on:
// scripts draw through canvas.getContext('webgl') and the pixels are read back.
#include "ClobberStack.h"
#include "RecordingRuntime.h"
#include "WebGLReadBack.h"

#include "rt2/base/Log.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/graphics/GLBatchCommandTable.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/scripts/BuiltinScriptBundle.h"
#include "rt2/scripts/BuiltinScriptOrder.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// JavaScriptCore exports this function but its public headers don't declare it, hence the
// declaration by hand. It collects before it returns, whereas JSGarbageCollect may leave the work
// for later.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef);

using namespace vorel;
using namespace vorel::test;

namespace {

// The scene script writes the same 16 out by hand, in makeGL and in its viewport call. Change them
// together, or readBack asks for an area other than the one the scene was drawn in.
constexpr int canvasSize = 16;

// A scene drawn through the page API: a blue clear, then a red triangle in
// the lower left, moved right by a matrix uniform.
constexpr const char* sceneScript = R"JS(
function makeGL() {
    var canvas = vorel_native.createCanvas(false);
    canvas.width = 16;
    canvas.height = 16;
    return canvas.getContext('webgl');
}
var VS = 'attribute vec2 a_position;\nuniform mat4 u_matrix;\n'
    + 'void main() { gl_Position = u_matrix * vec4(a_position, 0.0, 1.0); }\n';
var FS = 'precision mediump float;\nuniform vec4 u_tint;\nvoid main() { gl_FragColor = u_tint; }\n';
function setUp(gl) {
    var vs = gl.createShader(gl.VERTEX_SHADER);
    gl.shaderSource(vs, VS);
    gl.compileShader(vs);
    var fs = gl.createShader(gl.FRAGMENT_SHADER);
    gl.shaderSource(fs, FS);
    gl.compileShader(fs);
    var program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.bindAttribLocation(program, 0, 'a_position');
    gl.linkProgram(program);
    gl.useProgram(program);
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 0, -1, -1, 0]), gl.STATIC_DRAW);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.enableVertexAttribArray(0);
    gl.viewport(0, 0, 16, 16);
    return { program: program, matrix: gl.getUniformLocation(program, 'u_matrix'),
        tint: gl.getUniformLocation(program, 'u_tint') };
}
function draw(gl, scene) {
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.uniformMatrix4fv(scene.matrix, false, new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 0, 0, 1]));
    gl.uniform4f(scene.tint, 1, 0, 0, 1);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
}
// Every flush's words, copied before they run.
var flushes = [];
if (vorel_native.GLBatch) {
    var nativeFlush = vorel_native.GLBatch.prototype.nativeFlushCmd;
    vorel_native.GLBatch.prototype.nativeFlushCmd = function (words, count) {
        flushes.push(Array.prototype.slice.call(words, 0, count));
        return nativeFlush.call(this, words, count);
    };
}
)JS";

// Adds nothing to the base class and overrides nothing: the tests run with the default behaviour
// of the runtime services.
class PageServices final : public iOSRuntimeServices { };

// The bool parameter is whether the batch writer is on. A test starts with a running runtime in
// that mode with the scene script loaded, drives it through script text, and looks at the answers,
// the log, the pixels or the recorded flushes.
class CanvasScriptLayerTest : public ::testing::TestWithParam<bool> {
protected:
    // A fatal failure inside start() makes gtest skip the test body, so the tests can use
    // m_context without checking it.
    void SetUp() override { start(GetParam()); }
    void TearDown() override { stop(); }

    // Kept apart from SetUp so that a test can call stop() and then start() with the other mode
    // within one fixture.
    void start(bool batched)
    {
        // The options are static and outlive a runtime, so they are emptied first and then set
        // before the context is built and initialised. Options left from another test would
        // otherwise decide how this one runs.
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        RuntimeOptions::set("nativeGLBatch", batched ? "YES" : "NO");
        m_services = std::make_shared<PageServices>();
        m_context = std::make_unique<iOSNativeContext>(m_services, m_platform);
        m_context->init();
        ASSERT_TRUE(m_context->scriptEngine);
        ASSERT_TRUE(m_context->glContext) << "no OpenGL ES 2 context: is Mesa installed?";
        // Inflated on the first start and shared by the later ones in the process. An optional
        // without a value is kept just the same, so every start after a failed inflate stops at
        // the assertion below.
        static const std::optional<BuiltinScriptBundle> bundle = BuiltinScriptBundle::inflate();
        ASSERT_TRUE(bundle);
        // The mode passed here matches the "runtime.mode" option set above. The scripts are loaded
        // in the order the list gives them, with the context and its GL already checked.
        for (BuiltinScriptId id : builtinScriptsForMode(0))
            m_context->scriptEngine->loadScript(bundle->script(id).text, bundle->script(id).sourceName, 0);
        m_context->runtimeMode = 1;
        // Makes sure the option reached the script side. Without this a run meant for the batch
        // writer could quietly draw directly, and the comparison of the two modes would prove
        // nothing.
        ASSERT_EQ(batched ? "true" : "false", evalString("String(vorel_native.nativeGLBatch)"));
        // Comes after the built-in scripts because it wraps GLBatch.prototype.nativeFlushCmd,
        // which has to exist by then. A new runtime evaluates it afresh, so `flushes` starts empty
        // after a restart too.
        eval(sceneScript);
    }
    // May run twice in a test, once by hand and once from TearDown; resetting an empty pointer
    // does nothing. The context goes before the fixture lets go of the services it was built with.
    void stop()
    {
        m_context.reset();
        m_services.reset();
        RuntimeOptions::clear();
    }

    // Reads through m_context, so it may be called only between start() and stop().
    JSGlobalContextRef ctx() { return m_context->scriptEngine->globalContext(); }
    // Callers get a value they can convert in either case: a result of another type than JSValue
    // is turned into undefined. eval itself fails no test, so a script's outcome has to be checked
    // through its answer, its log or its pixels.
    JSValueRef eval(const std::string& source)
    {
        ScriptValue result = m_context->scriptEngine->evaluate(source, "test.js");
        return result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx());
    }
    std::string evalString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }
    // Captures just what is logged while the script runs. With the writer on, a command's errors
    // show up when the stream runs, so scripts passed here end with a call such as getError, flush
    // or finish; otherwise the messages would come after the capture has closed.
    std::string logOf(const std::string& source)
    {
        test::LogCapture capture;
        eval(source);
        return capture.text();
    }
    // The context's pixels as they are now: nothing is flushed first.
    std::vector<uint8_t> readBack(const std::string& context)
    {
        // `context` is a script expression, usually the name of a global such as "gl". A value
        // that is no object gives a null pointer here instead of being converted.
        JSValueRef value = eval(context);
        auto* gl = JSValueIsObject(ctx(), value)
            ? nativeOf<WebGLRenderingContext>(JSValueToObject(ctx(), value, nullptr))
            : nullptr;
        // EXPECT and an early return, since gtest's ASSERT macros work only in functions that
        // return void. The caller gets an empty vector.
        EXPECT_TRUE(gl) << context << " is no WebGL context";
        if (!gl)
            return {};
        // The size is assumed, not asked of the context, so this suits contexts made by makeGL,
        // which are 16 x 16.
        return readWebGLPixels(*gl, canvasSize);
    }
    // Row 0 is the bottom of the drawing, as in GL. Each call reads the whole canvas back again;
    // take readBack once when many pixels are wanted.
    std::array<uint8_t, 4> pixelAt(const std::string& context, int x, int y)
    {
        return pixelOf(readBack(context), canvasSize, x, y);
    }
    // The names of the commands in the recorded flushes, walked with the
    // native table's lengths; "?" and the rest dropped when a word is unknown.
    std::vector<std::string> recordedCommands()
    {
        std::vector<std::string> names;
        // The recorded words cross from script as text: one line for a flush, its words separated
        // by spaces. An empty `flushes` gives an empty string and so no names.
        const std::string words = evalString("flushes.map(function (f) { return f.join(' '); }).join('\\n')");
        std::istringstream lines(words);
        std::string line;
        while (std::getline(lines, line)) {
            std::vector<uint32_t> run;
            std::istringstream numbers(line);
            // A double holds any 32-bit word exactly, up to 4294967295, so the narrowing below
            // loses nothing of it.
            for (double value; numbers >> value;)
                run.push_back(uint32_t(value));
            // `at` has to land on a command word at each step, so a wrong length in the table
            // turns the names after it into nonsense or "?".
            for (size_t at = 0; at < run.size();) {
                const GLBatchCommand* command = findGLBatchCommand(run[at]);
                // The length of an unknown command is unknown too, so the start of the next one
                // can't be found. The break leaves this flush; the following flushes are still
                // walked.
                if (!command) {
                    names.push_back("?");
                    break;
                }
                // fixedWords includes the command word itself. A string or a tail comes on top of
                // it; for a counted tail the word right after the command says how many words
                // follow the fixed ones.
                size_t length = command->fixedWords;
                if (command->hasString) {
                    size_t byte = 0;
                    const auto* bytes = reinterpret_cast<const uint8_t*>(run.data() + at + length);
                    // The bound is tested before the byte is read, so a string without its closing
                    // zero ends with the run and not beyond it.
                    while (at + length + byte / 4 < run.size() && bytes[byte])
                        ++byte;
                    // The string takes whole words, its closing zero included. Three bytes and the
                    // zero fit in 3 / 4 + 1 = 1 word; four bytes need 4 / 4 + 1 = 2, the second
                    // one for the zero.
                    length += byte / 4 + 1;
                } else if (command->hasCountedTail)
                    length += run[at + 1];
                names.push_back(command->name);
                at += length;
            }
        }
        return names;
    }

    // Lets the hand-over pins go, as the frame of the hand-over and 5 more
    // presented frames do, and collects until the bound objects are down to
    // `count`, a few rounds at most: the collector scans the stack
    // conservatively, so a stale slot may keep an object for one round.
    void collectDownTo(size_t count)
    {
        // Comes before the collections: an object that is still pinned would survive all of the
        // rounds below.
        for (int frame = 0; frame < 6; ++frame)
            releaseHandedOverObjects();
        // Giving up after ten rounds is silent, and a round may also free more than was asked for.
        // Callers therefore compare boundObjectCount() themselves when the number matters.
        for (int round = 0; round < 10 && boundObjectCount() > count; ++round) {
            // Repeated in each round, since the calls of the round before leave new stale values
            // on the stack.
            clobberStack();
            JSGarbageCollect(ctx());
            JSSynchronousGarbageCollectForDebugging(ctx());
        }
    }

    // Shared with the context, which receives it when built; stop() drops the fixture's own
    // reference last.
    std::shared_ptr<PageServices> m_services;
    // Declared above m_platform, so member destruction alone would destroy the platform before
    // this context. stop() in TearDown prevents that by resetting the context while the platform
    // still exists.
    std::unique_ptr<iOSNativeContext> m_context;

private:
    // Must stay above m_platform, whose initialiser takes this list: members are built in the
    // order they are declared.
    EventList m_platformEvents;
    RecordingPlatform m_platform { m_platformEvents };
};

using Rgba = std::array<uint8_t, 4>;
// The scene's colours use just 0 and 1 in each channel, which become exactly 0 and 255. That is
// why the tests can compare pixels without a tolerance.
constexpr Rgba red { 255, 0, 0, 255 };
constexpr Rgba blue { 0, 0, 255, 255 };

// No names give an empty string, which is what a test expects of a call that writes no command.
std::string join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

} // namespace

// Draws the scene in the mode of the parameter, checks a few pixels, then repeats it in the other
// mode and compares all the pixels.
TEST_P(CanvasScriptLayerTest, SceneDrawsTheSameWithTheWriterOffAndOn)
{
    const std::string log = logOf("var gl = makeGL(); var scene = setUp(gl); draw(gl, scene); gl.getError();");
    // Both searches expect nothing: "glbatch" would be a complaint about the stream, "WebGL." an
    // error from a call of the scene.
    EXPECT_EQ(std::string::npos, log.find("glbatch")) << log;
    EXPECT_EQ(std::string::npos, log.find("WebGL.")) << log;
    // getError answered after the draws ran: the pixels are there without another flush.
    EXPECT_EQ(red, pixelAt("gl", 5, 1));
    // The matrix moves the triangle by 0.5, which is 4 of the 16 pixels, so its corners are at (4,
    // 0), (12, 0) and (4, 8). Pixel (5, 1) is inside and (2, 1) is left of it. Unmoved, the
    // triangle would start at x = 0 and cover (2, 1) as well, so blue here shows that the matrix
    // arrived.
    EXPECT_EQ(blue, pixelAt("gl", 2, 1));
    EXPECT_EQ(blue, pixelAt("gl", 14, 14));
    // Checks both ways: with the writer on something was flushed, and with it off nothing was.
    EXPECT_EQ(GetParam(), evalString("String(flushes.length)") != "0") << "the writer ran the scene";
    // The same scene in a runtime with the writer the other way.
    const std::vector<uint8_t> first = readBack("gl");
    // The pixels were copied above because this destroys the context that holds them. From here on
    // GetParam() no longer tells the running mode.
    stop();
    start(!GetParam());
    // The closing getError makes the pending commands run; readBack flushes nothing, so without it
    // the batched side would be read too early.
    eval("var gl = makeGL(); var scene = setUp(gl); draw(gl, scene); gl.getError();");
    // Compared as a plain bool so that a difference doesn't print two lists of 16 x 16 x 4 = 1,024
    // bytes.
    EXPECT_TRUE(first == readBack("gl")) << "the batched drawing differs from the direct one";
}

// Takes the expected values from the system's own GLES2 header instead of a copy in the test, then
// checks by hand some constants that header lacks.
TEST_P(CanvasScriptLayerTest, ConstantsHaveTheirGLValues)
{
    std::ifstream header("/usr/include/GLES2/gl2.h");
    ASSERT_TRUE(header.good());
    std::stringstream text;
    text << header.rdbuf();
    const std::string source = text.str();
    // Captures the name without its GL_ prefix, as script spells it, and the value in hexadecimal
    // or decimal. Macros defined as something other than a number don't match.
    const std::regex define(R"(#define GL_(\w+)\s+(0x[0-9A-Fa-f]+|\d+)\b)");
    size_t compared = 0;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), define); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        // Looked up on the prototype, so no context is needed. A name the script layer doesn't
        // have answers "undefined" and is skipped below, not failed.
        const std::string value = evalString("String(WebGLRenderingContext.prototype." + name + ")");
        if (value == "undefined")
            continue;
        SCOPED_TRACE(name);
        // Base 0 lets stoul take the header's 0x form as well as decimals, while script prints
        // decimals: 0x84C0 in the header equals "33984" from script.
        EXPECT_EQ(std::stoul((*it)[2], nullptr, 0), std::stoul(value));
        ++compared;
    }
    // Keeps the loop from passing with nothing compared, for example when the pattern stops
    // matching or the prototype has lost its constants.
    EXPECT_GT(compared, 250u);
    // The extension and WebGL constants here aren't in gl2.h, so the loop above can't reach them.
    // The list also reads constants through an instance and through the constructor, where the
    // loop uses the prototype. TEXTURE31 is TEXTURE0 + 31, that is 33984 + 31 = 34015.
    EXPECT_EQ("33984,34015,36196,35723,37440,34041",
        evalString("var gl = makeGL(); [gl.TEXTURE0, gl.TEXTURE31,"
                   " vorel_native.WebGLCompressedTextureETC1.prototype.COMPRESSED_RGB_ETC1_WEBGL,"
                   " vorel_native.OES_standard_derivatives.prototype.FRAGMENT_SHADER_DERIVATIVE_HINT_OES,"
                   " WebGLRenderingContext.UNPACK_FLIP_Y_WEBGL, gl.DEPTH_STENCIL].join()"));
}

// Covers what getContext answers: the default attributes and two overrides, the drawing buffer's
// size, and null when a canvas that has a WebGL context is asked for another kind.
TEST_P(CanvasScriptLayerTest, ContextAttributesAndDrawingBuffer)
{
    struct {
        // Pasted into the script as source text, so "undefined" stands for the value itself, as if
        // the page had passed no attributes.
        const char* attributes;
        const char* depthAndStencil;
    } cases[] = {
        { "undefined", "true,false" },
        { "{stencil: true}", "true,true" },
        { "{depth: false}", "false,false" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(c.depthAndStencil,
            evalString(std::string("var c = vorel_native.createCanvas(false); var a = c.getContext('webgl', ")
                + c.attributes + ").getContextAttributes(); [a.depth, a.stencil].join()"));
    }
    // The two contexts are wrapped in String() because join() writes null as an empty string,
    // which would hide what was answered.
    EXPECT_EQ("16,16,null,null",
        evalString("var gl = makeGL(); [gl.drawingBufferWidth, gl.drawingBufferHeight,"
                   " String(gl.canvas.getContext('2d')), String(gl.canvas.getContext('webgl2'))].join()"));
}

// The callback draws without getError or flush, so with the writer on its commands are still
// pending when it returns. The red pixel shows that onTick ran them before it came back.
TEST_P(CanvasScriptLayerTest, TheFrameEndsWithAFlush)
{
    eval("var gl = makeGL(); var scene = setUp(gl); requestAnimationFrame(function () { draw(gl, scene); });");
    EXPECT_EQ("true", evalString("String(vorel_native.onTick(16))"));
    EXPECT_EQ(red, pixelAt("gl", 5, 1));
}

// For each maker, creates three objects nobody keeps and expects the count of bound objects to
// fall by exactly three.
TEST_P(CanvasScriptLayerTest, ForgottenObjectsAreReleasedWhenCollected)
{
    // Wrappers whose classes inherit from a base class (every WebGL object of
    // the direct writer, the canvas element), each held only by its wrapper
    // once the script forgets it; the collected wrapper releases it once.
    const char* makers[] = {
        "gl.createBuffer()",
        "gl.createFramebuffer()",
        "gl.createProgram()",
        "gl.createRenderbuffer()",
        "gl.createShader(gl.FRAGMENT_SHADER)",
        "gl.createTexture()",
        "vorel_native.createCanvas(false)",
    };
    // The flush runs what is still pending, so that the counts below start from a settled stream.
    eval("var gl = makeGL(); gl.flush();");
    // Zero can't be reached while the script holds `gl` and its canvas, so this spends all ten
    // rounds on whatever else can go.
    collectDownTo(0); // what the set-up left for the collector goes first
    for (const char* maker : makers) {
        SCOPED_TRACE(maker);
        // The function keeps the objects out of the globals and returns undefined, so neither a
        // variable nor the script's result holds on to one. Its flush runs the pending creations
        // before the count is taken.
        eval(std::string("(function () { for (var i = 0; i < 3; ++i) ") + maker + "; gl.flush(); })();");
        // The batch writer takes its objects from a pool that it fills ahead
        // and keeps: only the 3 taken and forgotten ones go.
        const size_t made = boundObjectCount();
        collectDownTo(made - 3);
        // Equality catches both directions: an object that stays too long, and an object freed
        // that something else still needs.
        EXPECT_EQ(made - 3, boundObjectCount());
    }
    // The context and its canvas, still held by the script, are untouched.
    EXPECT_EQ("16,16", evalString("[gl.canvas.width, gl.drawingBufferHeight].join()"));
}

// Issue: a vertex shader summing the 16,385 uniforms of an array in one
// expression ended the process in linkProgram. Written directly or through
// the batch stream (its compileShader and linkProgram commands, its
// shaderSource and queries), it fails to compile and to link with its logs,
// a draw with it is refused, and the context draws the scene after it.
TEST_P(CanvasScriptLayerTest, AShaderNestedTooDeepFailsAndTheContextGoesOn)
{
    const std::string log = logOf(R"JS(
var gl = makeGL();
var terms = [];
for (var i = 0; i < 16385; ++i)
    terms.push('u[' + i + ']');
var deepVS = gl.createShader(gl.VERTEX_SHADER);
gl.shaderSource(deepVS, 'uniform float u[16385];\nattribute vec2 a_position;\n'
    + 'void main() { gl_Position = vec4(a_position, 0.0, 1.0) + vec4(' + terms.join(' + ') + '); }\n');
gl.compileShader(deepVS);
var redFS = gl.createShader(gl.FRAGMENT_SHADER);
gl.shaderSource(redFS, 'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }');
gl.compileShader(redFS);
var deep = gl.createProgram();
gl.attachShader(deep, deepVS);
gl.attachShader(deep, redFS);
gl.linkProgram(deep);
var answers = [!!gl.getShaderParameter(deepVS, gl.COMPILE_STATUS), !!gl.getProgramParameter(deep, gl.LINK_STATUS),
    gl.getShaderInfoLog(deepVS), gl.getProgramInfoLog(deep)];
gl.useProgram(deep);
gl.drawArrays(gl.TRIANGLES, 0, 3);
gl.getError();
)JS");
    EXPECT_NE(std::string::npos,
        log.find("WebGL.shaderSource: Error(GL_INVALID_VALUE): shader source refused: the statement on line 3 nests"))
        << log;
    // The draw is refused because the link failed, so one bad shader shows up as three separate
    // results: at the source, at the link and at the draw.
    EXPECT_NE(std::string::npos, log.find("WebGL.drawArrays: Error(GL_INVALID_OPERATION): program not linked")) << log;
    // The script applies !! to both statuses because they may come back as numbers: another test
    // here gets 1 for LINK_STATUS.
    EXPECT_EQ("false,false", evalString("answers.slice(0, 2).join()"));
    const std::string shaderLog = evalString("answers[2]");
    EXPECT_NE(std::string::npos, shaderLog.find("shader source refused: the statement on line 3 nests")) << shaderLog;
    // Asks just for some text, since the wording of the link log isn't fixed by this test.
    EXPECT_NE("", evalString("answers[3]"));
    // Shows that the failing compile and link really went through the stream and not around it.
    // With the writer off there are no recorded flushes to look at.
    if (GetParam()) {
        const std::string commands = join(recordedCommands());
        EXPECT_NE(std::string::npos, commands.find("compileShader")) << commands;
        EXPECT_NE(std::string::npos, commands.find("linkProgram")) << commands;
    }

    // setUp makes its own shaders and program on the same context, so red and blue here mean that
    // the failure left nothing behind that stops later drawing.
    eval("var scene = setUp(gl); draw(gl, scene); gl.getError();");
    EXPECT_EQ(red, pixelAt("gl", 5, 1));
    EXPECT_EQ(blue, pixelAt("gl", 14, 14));
}

// What a page gets back is the same with the writer off and on: the objects
// it made (also as the bindings getParameter answers, and as text), uniform
// locations, and the answers and errors of queries on the context asked, not
// on the one the stream addressed last.
TEST_P(CanvasScriptLayerTest, WhatThePageGetsBackIsTheSameWithTheWriterOffAndOn)
{
    // Two contexts with the same scene. Asking `other` for its error last leaves it as the context
    // addressed last, so the first queries on `gl` would go astray if they followed the stream.
    eval("var gl = makeGL(); var scene = setUp(gl); var other = makeGL(); var otherScene = setUp(other);"
         "gl.getError(); other.getError();");
    // The rows run in order in one runtime and share its globals: one row deletes the buffer `b`
    // that the row before made, and the row that unbinds the program has to stay behind those that
    // need it. Insert new rows with that in mind.
    struct {
        // May hold several statements; the value of the last one is the answer.
        const char* expression;
        // Compared as text. A null inside join() leaves nothing behind its comma, so "true," means
        // true followed by null.
        const char* expected;
    } rows[] = {
        { "String(gl.createBuffer())", "[object WebGLBuffer]" },
        { "Object.prototype.toString.call(gl.createFramebuffer())", "[object WebGLFramebuffer]" },
        { "String(gl.createProgram())", "[object WebGLProgram]" },
        { "String(gl.createRenderbuffer())", "[object WebGLRenderbuffer]" },
        { "String(gl.createShader(gl.VERTEX_SHADER))", "[object WebGLShader]" },
        { "String(gl.createTexture())", "[object WebGLTexture]" },
        { "gl.getParameter(gl.CURRENT_PROGRAM) === scene.program", "true" },
        { "var b = gl.createBuffer(); gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, b);"
          " gl.getParameter(gl.ELEMENT_ARRAY_BUFFER_BINDING) === b",
            "true" },
        { "gl.deleteBuffer(b); gl.getParameter(gl.ELEMENT_ARRAY_BUFFER_BINDING)", "null" },
        { "var f = gl.createFramebuffer(); gl.bindFramebuffer(gl.FRAMEBUFFER, f); gl.bindFramebuffer(0x8CA8, null);"
          " var bound = gl.getParameter(gl.FRAMEBUFFER_BINDING) === f; gl.bindFramebuffer(gl.FRAMEBUFFER, null);"
          " gl.deleteFramebuffer(f); [bound, gl.getParameter(gl.FRAMEBUFFER_BINDING)].join()",
            "true," },
        { "var r = gl.createRenderbuffer(); gl.bindRenderbuffer(gl.RENDERBUFFER, r);"
          " var same = gl.getParameter(gl.RENDERBUFFER_BINDING) === r; gl.bindRenderbuffer(gl.RENDERBUFFER, null); "
          "gl.deleteRenderbuffer(r); same",
            "true" },
        { "var t = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, t); gl.getParameter(gl.TEXTURE_BINDING_2D) === t",
            "true" },
        { "String(gl.getParameter(gl.TEXTURE_BINDING_CUBE_MAP))", "null" },
        { "typeof gl.getUniformLocation(scene.program, 'u_tint')", "number" },
        { "String(gl.getUniformLocation(scene.program, 'u_missing'))", "null" },
        { "other.getAttribLocation(otherScene.program, 'a_position')", "0" },
        { "other.getActiveUniform(otherScene.program, 9).size + ',' + [gl.getError(), other.getError()].join()",
            "0,0,1281" },
        { "gl.getActiveAttrib(scene.program, 9).size + ',' + [gl.getError(), other.getError()].join()", "0,1281,0" },
        { "other.getProgramParameter(otherScene.program, other.LINK_STATUS)", "1" },
        { "gl.useProgram(null); String(gl.getParameter(gl.CURRENT_PROGRAM))", "null" },
    };
    // The rows with index 9 ask beyond the scene's two uniforms and one attribute, and then read
    // the errors of both contexts. The error has to appear on the context that was asked while the
    // other answers 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(row.expected, evalString(row.expression));
    }
}

// A program the page no longer holds (its object collected) is still the one
// in use: getParameter answers an object the page can ask and draw with.
TEST_P(CanvasScriptLayerTest, TheProgramInUseComesBackAfterThePageLetItGo)
{
    // setUp's result is thrown away and its locals end with the function, so script no longer
    // refers to the program, the shaders or the buffer while GL still uses them.
    eval("var gl = makeGL(); (function () { setUp(gl); })(); gl.flush();");
    // Two shaders, the program and the buffer were the page's only.
    const size_t made = boundObjectCount();
    // An exact target, asserted below: if one of the four stayed alive, the test would go on with
    // the old program object and prove nothing.
    collectDownTo(made - 4);
    ASSERT_EQ(made - 4, boundObjectCount());
    // Asks for the uniform locations again through the object getParameter answers, as the old
    // scene object is gone too.
    eval("var program = gl.getParameter(gl.CURRENT_PROGRAM); var scene = { program: program,"
         " matrix: gl.getUniformLocation(program, 'u_matrix'), tint: gl.getUniformLocation(program, 'u_tint') };"
         "draw(gl, scene); gl.getError();");
    // Two queries must give the same object while the page holds it, so that a page can compare
    // programs with ===.
    EXPECT_EQ("[object WebGLProgram],true",
        evalString("[String(program), program === gl.getParameter(gl.CURRENT_PROGRAM)].join()"));
    // The draw needs the vertices as well, although the buffer's object was among the four
    // collected.
    EXPECT_EQ(red, pixelAt("gl", 5, 1));
}

// Uploads that run at once see what the commands written before them did: a
// vertexAttribPointer before the bind of the buffer uploaded to keeps the
// buffer it was written with, and a sub-upload from a canvas goes to the
// texture bound just before it, with the canvas's pending drawing in it.
TEST_P(CanvasScriptLayerTest, UploadsFollowTheCallsWrittenBeforeThem)
{
    // setUp doesn't return its buffer, so the script gets it back from the binding. The first
    // getError empties the stream, which leaves the vertexAttribPointer and the bind of `spare`
    // pending when bufferData runs.
    eval(R"JS(
var gl = makeGL();
var scene = setUp(gl);
var triangle = gl.getParameter(gl.ARRAY_BUFFER_BINDING);
var spare = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, triangle);
gl.getError();
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
gl.bindBuffer(gl.ARRAY_BUFFER, spare);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(6), gl.STATIC_DRAW);
draw(gl, scene);
gl.getError();
)JS");
    // `spare` holds six zeros. Had the pointer taken that buffer, the three corners would fall on
    // one point, nothing would be filled and this pixel would be blue.
    EXPECT_EQ(red, pixelAt("gl", 5, 1));

    // The first texture must keep its blue and the second must turn red. If the upload used the
    // binding from before the pending bind, the two would be swapped; if the canvas's fill were
    // still pending, the second would not be red.
    EXPECT_EQ("0,0,255,255 255,0,0,255", evalString(R"JS(
var picture = vorel_native.createCanvas(false);
picture.width = 4;
picture.height = 4;
var context2D = picture.getContext('2d');
var framebuffer = gl.createFramebuffer();
// A 4 x 4 texture cleared blue.
function texture() {
    var t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, t, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return t;
}
gl.clearColor(0, 0, 1, 1);
var first = texture(), second = texture();
gl.bindTexture(gl.TEXTURE_2D, first);
gl.getError();
context2D.fillStyle = '#ff0000';
context2D.fillRect(0, 0, 4, 4);
gl.bindTexture(gl.TEXTURE_2D, second);
gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, picture);
gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
function texel(t) {
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, t, 0);
    var pixel = new Uint8Array(4);
    gl.readPixels(1, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return Array.prototype.join.call(pixel, ',');
}
var answer = [texel(first), texel(second)];
gl.bindFramebuffer(gl.FRAMEBUFFER, null);
gl.deleteFramebuffer(framebuffer);
answer.join(' ');
)JS"));
}

// Runs each test of the fixture twice. The returned text becomes the end of the test's name, so
// the two must differ and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(WriterOffAndOn, CanvasScriptLayerTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Batched" : "Direct"; });

// A suite of its own, so that it can be instantiated with the writer on alone: its tests read the
// recorded flushes, which direct drawing doesn't make. The base fixture's tests are not run again
// under this name.
class GLBatchWriterTest : public CanvasScriptLayerTest { };

// Checks in two directions: each call writes the commands listed beside it, and each WebGL command
// of the table is written by at least one of these calls.
TEST_P(GLBatchWriterTest, EveryWriterCommandMatchesTheNativeTable)
{
    // Each WebGL call the writer batches, with the command the table gives it.
    struct {
        // Run in order on one context, with `gl`, `scene` and `vs` set up beforehand.
        const char* call;
        // Several names are separated by spaces, as join() writes them. Empty means the writer
        // must write nothing, as for a 4 x 4 matrix given 15 numbers or a four-part attribute
        // given 3.
        const char* command;
    } cases[] = {
        { "gl.activeTexture(gl.TEXTURE1)", "activeTexture" },
        { "gl.attachShader(scene.program, vs)", "attachShader" },
        { "gl.bindBuffer(gl.ARRAY_BUFFER, null)", "bindBuffer" },
        { "gl.bindFramebuffer(gl.FRAMEBUFFER, null)", "bindFramebuffer" },
        { "gl.bindRenderbuffer(gl.RENDERBUFFER, null)", "bindRenderbuffer" },
        { "gl.bindTexture(gl.TEXTURE_2D, null)", "bindTexture" },
        { "gl.blendColor(0, 0, 0, 0)", "blendColor" },
        { "gl.blendEquation(gl.FUNC_ADD)", "blendEquation" },
        { "gl.blendEquationSeparate(gl.FUNC_ADD, gl.FUNC_ADD)", "blendEquationSeparate" },
        { "gl.blendFunc(gl.ONE, gl.ZERO)", "blendFunc" },
        { "gl.blendFuncSeparate(gl.ONE, gl.ZERO, gl.ONE, gl.ZERO)", "blendFuncSeparate" },
        { "gl.clear(gl.COLOR_BUFFER_BIT)", "clear" },
        { "gl.clearColor(0, 0, 0, 1)", "clearColor" },
        { "gl.clearDepth(1)", "clearDepth" },
        { "gl.clearStencil(0)", "clearStencil" },
        { "gl.colorMask(true, true, true, true)", "colorMask" },
        { "gl.compileShader(vs)", "compileShader" },
        { "gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 0, 0, 1, 1, 0)", "copyTexImage2D" },
        { "gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1)", "copyTexSubImage2D" },
        { "gl.cullFace(gl.BACK)", "cullFace" },
        { "gl.deleteBuffer(gl.createBuffer())", "createBuffer deleteBuffer" },
        { "gl.deleteFramebuffer(gl.createFramebuffer())", "createFramebuffer deleteFramebuffer" },
        { "gl.deleteProgram(gl.createProgram())", "createProgram deleteProgram" },
        { "gl.deleteRenderbuffer(gl.createRenderbuffer())", "createRenderbuffer deleteRenderbuffer" },
        { "gl.deleteShader(gl.createShader(gl.VERTEX_SHADER))", "createShader deleteShader" },
        { "gl.deleteTexture(gl.createTexture())", "createTexture deleteTexture" },
        { "gl.depthFunc(gl.LESS)", "depthFunc" },
        { "gl.depthMask(true)", "depthMask" },
        { "gl.depthRange(0, 1)", "depthRange" },
        { "gl.detachShader(scene.program, vs)", "detachShader" },
        { "gl.disable(gl.BLEND)", "disable" },
        { "gl.disableVertexAttribArray(1)", "disableVertexAttribArray" },
        { "gl.drawArrays(gl.TRIANGLES, 0, 3)", "drawArrays" },
        { "gl.drawElements(gl.TRIANGLES, 0, gl.UNSIGNED_SHORT, 0)", "drawElements" },
        { "gl.enable(gl.BLEND)", "enable" },
        { "gl.enableVertexAttribArray(0)", "enableVertexAttribArray" },
        { "gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, null)",
            "framebufferRenderbuffer" },
        { "gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, null, 0)",
            "framebufferTexture2D" },
        { "gl.frontFace(gl.CCW)", "frontFace" },
        { "gl.generateMipmap(gl.TEXTURE_2D)", "generateMipmap" },
        { "gl.hint(gl.GENERATE_MIPMAP_HINT, gl.NICEST)", "hint" },
        { "gl.lineWidth(1)", "lineWidth" },
        { "gl.linkProgram(scene.program)", "linkProgram" },
        { "gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4)", "pixelStorei" },
        { "gl.polygonOffset(0, 0)", "polygonOffset" },
        { "gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA4, 1, 1)", "renderbufferStorage" },
        { "gl.sampleCoverage(1, false)", "sampleCoverage" },
        { "gl.scissor(0, 0)", "scissor" },
        { "gl.stencilFunc(gl.ALWAYS, 0, 255)", "stencilFunc" },
        { "gl.stencilFuncSeparate(gl.FRONT, gl.ALWAYS, 0, 255)", "stencilFuncSeparate" },
        { "gl.stencilMask(255)", "stencilMask" },
        { "gl.stencilMaskSeparate(gl.FRONT, 255)", "stencilMaskSeparate" },
        { "gl.stencilOp(gl.KEEP, gl.KEEP, gl.KEEP)", "stencilOp" },
        { "gl.stencilOpSeparate(gl.FRONT, gl.KEEP, gl.KEEP, gl.KEEP)", "stencilOpSeparate" },
        { "gl.texParameterf(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR)", "texParameterf" },
        { "gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR)", "texParameteri" },
        { "gl.uniform1f(scene.tint, 1)", "uniform1f" },
        { "gl.uniform1fv(scene.tint, [1])", "uniform1fv" },
        { "gl.uniform1i(scene.tint, 1)", "uniform1i" },
        { "gl.uniform1iv(scene.tint, [1])", "uniform1iv" },
        { "gl.uniform2f(scene.tint, 1, 2)", "uniform2f" },
        { "gl.uniform2fv(scene.tint, [1, 2])", "uniform2fv" },
        { "gl.uniform2i(scene.tint, 1, 2)", "uniform2i" },
        { "gl.uniform2iv(scene.tint, [1, 2])", "uniform2iv" },
        { "gl.uniform3f(scene.tint, 1, 2, 3)", "uniform3f" },
        { "gl.uniform3fv(scene.tint, [1, 2, 3])", "uniform3fv" },
        { "gl.uniform3i(scene.tint, 1, 2, 3)", "uniform3i" },
        { "gl.uniform3iv(scene.tint, [1, 2, 3])", "uniform3iv" },
        { "gl.uniform4f(scene.tint, 1, 0, 0, 1)", "uniform4f" },
        { "gl.uniform4fv(scene.tint, [1, 0, 0, 1])", "uniform4fv" },
        { "gl.uniform4i(scene.tint, 1, 0, 0, 1)", "uniform4i" },
        { "gl.uniform4iv(scene.tint, [1, 0, 0, 1])", "uniform4iv" },
        { "gl.uniformMatrix2fv(scene.matrix, false, [1, 0, 0, 1])", "uniformMatrix2fv" },
        { "gl.uniformMatrix3fv(scene.matrix, false, [1, 0, 0, 0, 1, 0, 0, 0, 1])", "uniformMatrix3fv" },
        { "gl.uniformMatrix4fv(scene.matrix, false, new Float32Array(16))", "uniformMatrix4fv" },
        { "gl.uniformMatrix4fv(scene.matrix, false, new Float32Array(15))", "" },
        { "gl.useProgram(scene.program)", "useProgram" },
        { "gl.validateProgram(scene.program)", "validateProgram" },
        { "gl.vertexAttrib1f(1, 1)", "vertexAttrib1f" },
        { "gl.vertexAttrib1fv(1, [1])", "vertexAttrib1fv" },
        { "gl.vertexAttrib2f(1, 1, 2)", "vertexAttrib2f" },
        { "gl.vertexAttrib2fv(1, [1, 2])", "vertexAttrib2fv" },
        { "gl.vertexAttrib3f(1, 1, 2, 3)", "vertexAttrib3f" },
        { "gl.vertexAttrib3fv(1, [1, 2, 3])", "vertexAttrib3fv" },
        { "gl.vertexAttrib4f(1, 1, 2, 3, 4)", "vertexAttrib4f" },
        { "gl.vertexAttrib4fv(1, [1, 2, 3, 4])", "vertexAttrib4fv" },
        { "gl.vertexAttrib4fv(1, [1, 2, 3])", "" },
        { "gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0)", "vertexAttribPointer" },
        { "gl.viewport(0, 0, 16, 16)", "viewport" },
        { "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, {nativeImage: {imageId: 0}})",
            "texImage2DImage" },
        { "gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, {nativeImage: {imageId: 0}})",
            "texSubImage2DImage" },
        { "gl.bindAttribLocation(scene.program, 0, 'a_position\\u00e9')", "bindAttribLocation" },
        { "gl.drawToDrawingBuffer()", "drawToDrawingBuffer" },
        { "gl.setCanvasWidth(16)", "setCanvasWidth" },
        { "gl.setCanvasHeight(16)", "setCanvasHeight" },
        { "gl.copyTexImage2DToCurrentTexture(1, 2, 3)", "copyTexImage2DToCurrentTexture" },
    };
    // Flushes first and empties `flushes` afterwards; the other way round, the commands of the
    // set-up would be counted with the first case.
    eval("var gl = makeGL(); var scene = setUp(gl); var vs = gl.createShader(gl.VERTEX_SHADER);"
         "gl.flush(); flushes.length = 0;");
    std::vector<std::string> written;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The case is about the words written, not about GL accepting them: uniform1f on the vec4
        // u_tint, for one, doesn't fit its type. logOf takes up what that logs, and the text is
        // dropped.
        logOf(std::string(c.call) + "; gl.flush();");
        std::vector<std::string> names = recordedCommands();
        // Emptied after each case, so that the names read belong to one call.
        eval("flushes.length = 0;");
        // The select-context command comes first in each flush.
        if (!names.empty() && names.front() == "selectContext")
            names.erase(names.begin());
        EXPECT_EQ(c.command, join(names));
        for (const std::string& name : names)
            written.push_back(name);
    }
    // Every WebGL command of the table has a writer, save the unknown ones.
    for (const GLBatchCommand& command : glBatchCommands()) {
        // The table also holds commands for other targets, which these calls don't write.
        if (command.target != GLBatchTarget::WebGL)
            continue;
        SCOPED_TRACE(command.name);
        // A WebGL command added to the table fails here until a row above writes it.
        EXPECT_NE(written.end(), std::find(written.begin(), written.end(), command.name));
    }
}

// The two contexts share one stream: flushing `a` also runs what was written for `b`.
TEST_P(GLBatchWriterTest, ContextsInterleaveWithASelectAtEachChange)
{
    // The calls come in the order a a, b, a, b b. That makes four runs, so the stream needs four
    // selects for its six clears.
    eval("var a = makeGL(), b = makeGL(); a.flush(); flushes.length = 0;"
         "a.clear(a.COLOR_BUFFER_BIT); a.clear(a.COLOR_BUFFER_BIT); b.clear(b.COLOR_BUFFER_BIT);"
         "a.clear(a.COLOR_BUFFER_BIT); b.clear(b.COLOR_BUFFER_BIT); b.clear(b.COLOR_BUFFER_BIT); a.flush();");
    EXPECT_EQ("selectContext clear clear selectContext clear selectContext clear selectContext clear clear",
        join(recordedCommands()));
    // A select and a clear take two words each. The first select is at words 0 and 1, two clears
    // fill 2 to 5, and the second select is at 6 and 7, so the contexts' ids are words 1 and 7.
    EXPECT_EQ("true", evalString("flushes[0][1] === a.nid && flushes[0][7] === b.nid && a.nid !== b.nid"));
}

// A command too long for the stream must keep its place among the others: what was written before
// it runs first, and what follows goes into a new flush.
TEST_P(GLBatchWriterTest, OversizedCommandsGoDirectAndTheRunGoesOn)
{
    eval("var gl = makeGL(); var scene = setUp(gl); gl.flush(); flushes.length = 0;");
    // Joining 400,000 empty entries gives a name of 399,999 letters. Binding a location after the
    // link has no effect until the next link, so the scene still draws as before. The finish at
    // the end runs the rest of the stream while the log is captured.
    const std::string log = logOf("gl.clearColor(0, 1, 0, 1); gl.bindAttribLocation(scene.program, 1,"
                                  " new Array(400000).join('n')); draw(gl, scene); gl.finish();");
    EXPECT_EQ(std::string::npos, log.find("glbatch")) << log;
    // The pending clear colour was flushed before the direct call; the draw after it still runs.
    EXPECT_EQ("selectContext clearColor selectContext clearColor clear uniformMatrix4fv uniform4f drawArrays",
        join(recordedCommands()));
    // Red shows that the commands after the long one reached the right context with the scene's
    // state intact.
    EXPECT_EQ(red, pixelAt("gl", 5, 1));
}

// One value, since these tests have nothing to read when the writer is off.
INSTANTIATE_TEST_SUITE_P(Writer, GLBatchWriterTest, ::testing::Values(true),
    [](const ::testing::TestParamInfo<bool>&) { return std::string("Batched"); });
