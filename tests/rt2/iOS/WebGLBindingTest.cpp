// WebGL through its script classes in a started runtime: a page draws on a
// canvas from vorel_native.createCanvas and getContext, calls with every kind
// of bad argument never crash, and each extension the driver offers works.
#include "RecordingRuntime.h"
#include "WebGLReadBack.h"

#include "rt2/base/Base64.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/HTMLCanvasElement.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include <memory>
#include <stb_image.h>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

// Has to equal the 16 written out in sceneScript for the canvas size and viewport; otherwise the
// scripted and native pictures differ in size and the read-back covers the wrong area.
constexpr int canvasSize = 16;

// The WebGL constants the page scripts would add, and a scene drawn on a new
// offscreen canvas: a blue clear, a red triangle from an array buffer and a
// green one from an element array, each coloured through a uniform.
constexpr const char* sceneScript = R"JS(
var GL = { COLOR_BUFFER_BIT: 0x4000, ARRAY_BUFFER: 0x8892, ELEMENT_ARRAY_BUFFER: 0x8893, STATIC_DRAW: 0x88E4,
    FLOAT: 0x1406, TRIANGLES: 4, UNSIGNED_SHORT: 0x1403, VERTEX_SHADER: 0x8B31, FRAGMENT_SHADER: 0x8B30,
    COMPILE_STATUS: 0x8B81, LINK_STATUS: 0x8B82 };
function makeContext() {
    var canvas = vorel_native.createCanvas(false);
    canvas.width = 16;
    canvas.height = 16;
    return vorel_native.getContext(canvas, 1, 1);
}
function buildProgram(gl) {
    var vs = gl.createShader(GL.VERTEX_SHADER);
    gl.shaderSource(vs, 'attribute vec2 a_position;\nvoid main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n');
    gl.compileShader(vs);
    var fs = gl.createShader(GL.FRAGMENT_SHADER);
    gl.shaderSource(fs, 'precision mediump float;\nuniform vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n');
    gl.compileShader(fs);
    var program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.bindAttribLocation(program, 0, 'a_position');
    gl.linkProgram(program);
    return program;
}
function drawScene(gl) {
    var program = buildProgram(gl);
    gl.useProgram(program);
    var color = gl.getUniformLocation(program, 'u_color');
    gl.viewport(0, 0, 16, 16);
    gl.clearColor(0, 0, 1, 1);
    gl.clear(GL.COLOR_BUFFER_BIT);
    var vertices = gl.createBuffer();
    gl.bindBuffer(GL.ARRAY_BUFFER, vertices);
    gl.bufferData(GL.ARRAY_BUFFER, new Float32Array([-1, -1, 0, -1, -1, 0, 0, 0, 1, 0, 0, 1]), GL.STATIC_DRAW);
    gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0);
    gl.enableVertexAttribArray(0);
    gl.uniform4fv(color, new Float32Array([1, 0, 0, 1]));
    gl.drawArrays(GL.TRIANGLES, 0, 3);
    var indices = gl.createBuffer();
    gl.bindBuffer(GL.ELEMENT_ARRAY_BUFFER, indices);
    gl.bufferData(GL.ELEMENT_ARRAY_BUFFER, new Uint16Array([3, 4, 5]), GL.STATIC_DRAW);
    gl.uniform4f(color, 0, 1, 0, 1);
    gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_SHORT, 0);
    return { program: program, vertices: vertices, indices: indices, color: color };
}
)JS";

// The platform's services with the page document and no built-in scripts.
class WebGLPageServices final : public iOSRuntimeServices {
public:
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override { return nullptr; }
};

// Fixture that starts a runtime for each test and loads sceneScript into it. Tests drive WebGL
// from scripts through eval and evalString, and reach the native object behind a script value
// through nativeContext to read pixels or make its GL context current.
class WebGLBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The options are static state shared by the process, so leftovers are cleared first, and
        // the mode is set before the context that is started with it.
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        m_services = std::make_shared<WebGLPageServices>();
        m_context = std::make_unique<iOSNativeContext>(m_services, m_platform);
        m_context->init();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may
        // use the engine and the GL context without checking them again.
        ASSERT_TRUE(m_context->scriptEngine);
        ASSERT_TRUE(m_context->glContext) << "no OpenGL ES 2 context: is Mesa installed?";
        // Every context draws offscreen, as in a mini-game, so that the
        // scripted and the native scene are drawn and read back alike.
        m_context->runtimeMode = 1;
        // Leaves GL, makeContext, buildProgram and drawScene as globals, which the scripts of the
        // tests then call.
        eval(sceneScript);
    }
    void TearDown() override
    {
        // Reset by hand because the context holds a reference to m_platform, which is declared
        // after it: left to the member destructors, the platform would be gone before the context.
        m_context.reset();
        m_services.reset();
        RuntimeOptions::clear();
    }

    JSGlobalContextRef ctx() { return m_context->scriptEngine->globalContext(); }
    JSValueRef eval(const std::string& source)
    {
        ScriptValue result = m_context->scriptEngine->evaluate(source, "test.js");
        // A result that is not held as a JavaScript value is turned into undefined, so callers get
        // a usable JSValueRef in either case and evalString then gives the text 'undefined'.
        return result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx());
    }
    std::string evalString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }
    // Gives the native object behind a script expression, or null when the expression is not an
    // object. The pointer is borrowed: pass the name of a script global such as gl, which keeps
    // the object from being collected while the test uses it.
    WebGLRenderingContext* nativeContext(const std::string& expression)
    {
        JSValueRef value = eval(expression);
        if (!JSValueIsObject(ctx(), value))
            return nullptr;
        return nativeOf<WebGLRenderingContext>(JSValueToObject(ctx(), value, nullptr));
    }
    // The context's drawing, bottom row first.
    static std::vector<uint8_t> readBack(WebGLRenderingContext& gl) { return readWebGLPixels(gl, canvasSize); }

    std::shared_ptr<WebGLPageServices> m_services;
    std::unique_ptr<iOSNativeContext> m_context;

private:
    // Declared before m_platform, which is built with a reference to it.
    EventList m_platformEvents;
    RecordingPlatform m_platform { m_platformEvents };
};

// The same scene through native calls, on a canvas made the same way.
std::vector<uint8_t> drawNativeScene(NativeContext& context)
{
    ObjectRef<HTMLCanvasElement> canvas = context.createCanvas(false);
    canvas->setWidth(canvasSize);
    canvas->setHeight(canvasSize);
    // This reference keeps the context alive for the whole function. The canvas does not count its
    // context, so gl would dangle if made were dropped.
    ObjectRef<CoreObject> made = canvas->getContext(1, GLContext::Alpha);
    auto* gl = dynamic_cast<WebGLRenderingContext*>(made.get());
    // The function returns a value, so ASSERT_TRUE cannot be used here. The failure is recorded
    // and an empty picture returned, which the caller's size comparison then rejects.
    EXPECT_TRUE(gl);
    if (!gl)
        return {};
    auto vs = gl->createShader(GL_VERTEX_SHADER);
    gl->shaderSource(
        vs.get(), "attribute vec2 a_position;\nvoid main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n");
    gl->compileShader(vs.get());
    auto fs = gl->createShader(GL_FRAGMENT_SHADER);
    gl->shaderSource(
        fs.get(), "precision mediump float;\nuniform vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n");
    gl->compileShader(fs.get());
    auto program = gl->createProgram();
    gl->attachShader(program.get(), vs.get());
    gl->attachShader(program.get(), fs.get());
    // Must come before linkProgram, since a bound attribute location takes effect at the next
    // link. It lets the vertex setup below use index 0 without asking for the location.
    gl->bindAttribLocation(program.get(), 0, "a_position");
    gl->linkProgram(program.get());
    gl->useProgram(program.get());
    const GLint color = gl->uniformLocationOf(program.get(), "u_color");
    gl->viewport(0, 0, canvasSize, canvasSize);
    gl->clearColor(0, 0, 1, 1);
    gl->clear(GL_COLOR_BUFFER_BIT);
    // Six points of two floats. Points 0 to 2 are the red triangle with its right angle in the
    // bottom left corner; points 3 to 5 are the green one, from the centre to the right and top
    // edges.
    std::vector<float> xy { -1, -1, 0, -1, -1, 0, 0, 0, 1, 0, 0, 1 };
    auto vertices = gl->createBuffer();
    gl->bindBuffer(GL_ARRAY_BUFFER, vertices.get());
    ScriptValue vertexData;
    // The value borrows the vector's memory, so xy has to stay alive and unchanged until
    // bufferData has returned. The size is in bytes: 12 floats make 48.
    vertexData.setBorrowedTypedArray(ScriptValueType::Float32, xy.data(), xy.size() * sizeof(float));
    gl->bufferData(GL_ARRAY_BUFFER, vertexData, GL_STATIC_DRAW);
    gl->vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
    gl->enableVertexAttribArray(0);
    const float red[] = { 1, 0, 0, 1 };
    // The 4 is the length of red in floats; glUniform4fv itself would count one vector.
    gl->uniform4fv(color, red, 4);
    gl->drawArrays(GL_TRIANGLES, 0, 3);
    // The indices pick points 3, 4 and 5 from the vertex buffer bound earlier, so the second
    // triangle needs no new vertex data. Three 16-bit indices make 6 bytes.
    std::vector<uint16_t> elements { 3, 4, 5 };
    auto indices = gl->createBuffer();
    gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
    ScriptValue indexData;
    indexData.setBorrowedTypedArray(ScriptValueType::Uint16, elements.data(), elements.size() * sizeof(uint16_t));
    gl->bufferData(GL_ELEMENT_ARRAY_BUFFER, indexData, GL_STATIC_DRAW);
    gl->uniform4f(color, 0, 1, 0, 1);
    gl->drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0);
    // Read back here, while the canvas and the context are still held; both go when the function
    // returns.
    return readWebGLPixels(*gl, canvasSize);
}

// Coordinates count from the bottom left, as in the read-back, so y = 1 is the second row from the
// bottom.
std::array<uint8_t, 4> pixelAt(const std::vector<uint8_t>& pixels, int x, int y)
{
    return pixelOf(pixels, canvasSize, x, y);
}

} // namespace

TEST_F(WebGLBindingTest, ScriptSceneMatchesTheNativeScene)
{
    eval("var gl = makeContext(); var scene = drawScene(gl);");
    // The call gives '[object WebGLRenderingContext]'; slice(8, -1) cuts the 8 characters of
    // '[object ' and the closing bracket.
    EXPECT_EQ("WebGLRenderingContext", evalString("Object.prototype.toString.call(gl).slice(8, -1)"));
    // A buffer is checked against its own class and the program against WebGLObject, which shows
    // that objects carry the classes that vorel_native exposes.
    EXPECT_EQ("true",
        evalString("scene.vertices instanceof vorel_native.WebGLBuffer"
                   " && scene.program instanceof vorel_native.WebGLObject"));
    EXPECT_EQ("0", evalString("gl.getError()"));
    WebGLRenderingContext* gl = nativeContext("gl");
    ASSERT_TRUE(gl);
    const std::vector<uint8_t> scripted = readBack(*gl);
    // The native scene is drawn on a canvas and context of its own in the same runtime, so both
    // pictures come from the same driver and can be compared byte for byte.
    const std::vector<uint8_t> native = drawNativeScene(*m_context);
    ASSERT_EQ(native.size(), scripted.size());
    EXPECT_TRUE(native == scripted) << "the scripted drawing differs from the native one";
    // The scene is really there: red bottom left, green above the centre, blue elsewhere.
    EXPECT_EQ((std::array<uint8_t, 4> { 255, 0, 0, 255 }), pixelAt(scripted, 1, 1));
    // The centre of pixel 9 lies at 9.5 / 16 * 2 - 1 = 0.1875 on both axes. Both are positive and
    // their sum is below 1, so it is inside the green triangle.
    EXPECT_EQ((std::array<uint8_t, 4> { 0, 255, 0, 255 }), pixelAt(scripted, 9, 9));
    // The centre is at x = 0.8125, y = -0.8125: right of the red triangle and below the green one,
    // so the clear colour has to show.
    EXPECT_EQ((std::array<uint8_t, 4> { 0, 0, 255, 255 }), pixelAt(scripted, 14, 1));
}

TEST_F(WebGLBindingTest, ResultsHaveTheirScriptShapes)
{
    eval("var gl = makeContext(); var scene = drawScene(gl);");
    // Each row compares a result as text. The attributes come back as the bits given to
    // makeContext, here 1. Uniform locations are plain numbers from 1 up, and a name that is not
    // found gives null, whereas a missing attribute gives -1. An index past the end, or a null
    // program, yields an empty record instead of null. 35664 and 35666 are the GL types for
    // vectors of two and four floats, and 36053 is a complete framebuffer.
    struct Row {
        const char* expression;
        const char* expected;
    } rows[] = {
        { "gl.isContextLost()", "false" },
        { "gl.getContextAttributes()", "1" },
        { "typeof gl.getUniformLocation(scene.program, 'u_color')", "number" },
        { "gl.getUniformLocation(scene.program, 'u_color') >= 1", "true" },
        { "gl.getUniformLocation(scene.program, 'u_missing')", "null" },
        { "JSON.stringify(gl.getActiveAttrib(scene.program, 0))",
            "{\"name\":\"a_position\",\"size\":1,\"type\":35664}" },
        { "JSON.stringify(gl.getActiveAttrib(scene.program, 7))", "{\"name\":\"\",\"size\":0,\"type\":0}" },
        { "JSON.stringify(gl.getActiveUniform(null, 0))", "{\"name\":\"\",\"size\":0,\"type\":0}" },
        { "JSON.stringify(gl.getActiveUniform(scene.program, 0))", "{\"name\":\"u_color\",\"size\":1,\"type\":35666}" },
        { "gl.getAttribLocation(scene.program, 'a_position')", "0" },
        { "gl.getAttribLocation(scene.program, 'nothing')", "-1" },
        { "gl.getProgramParameter(scene.program, GL.LINK_STATUS)", "1" },
        { "gl.getShaderSource(gl.createShader(GL.VERTEX_SHADER))", "" },
        { "gl.isBuffer(scene.vertices)", "true" },
        { "gl.isBuffer(scene.program)", "false" },
        { "gl.isProgram(scene.program)", "true" },
        { "gl.getParameter(0x0BA2).length", "4" }, // VIEWPORT
        { "gl.getVertexAttribOffset(0, 0x8645)", "0" },
        { "gl.checkFramebufferStatus(0x8D40)", "36053" },
        { "typeof gl.getShaderPrecisionFormat(GL.FRAGMENT_SHADER, 0x8DF1).precision", "number" },
        { "gl.getAttachedShaders(scene.program)", "undefined" },
        { "gl.getUniform(scene.program, scene.color)", "undefined" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(row.expected, evalString(row.expression));
    }
}

TEST_F(WebGLBindingTest, ScriptsCannotConstructTheClasses)
{
    // The classes are visible to scripts so that instanceof works, but instances have to come from
    // a context. The list mixes base classes, object classes, an extension and the context itself.
    for (const char* name : { "WebGLObject", "WebGLBuffer", "WebGLTexture", "WebGLExtension", "OES_texture_float",
             "WebGLRenderingContext" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ("TypeError: function is not a constructor",
            evalString(std::string("try { new vorel_native.") + name + "(); 'constructed' } catch (e) { String(e) }"));
    }
}

TEST_F(WebGLBindingTest, BadArgumentShapesNeverCrash)
{
    // The scene is drawn first, so the bad calls meet a context with a program in use and buffers
    // bound, not an empty one.
    eval("var gl = makeContext(); var scene = drawScene(gl); var other = makeContext();");
    // Each row is a call and the text its log must contain. Most bad shapes are expected to pass
    // without a WebGL error line, because missing values read as 0 or null. An error is expected
    // where the converted value is itself invalid: a huge or negative offset, or a type of 0 in
    // vertexAttribPointer().
    struct Row {
        const char* call;
        const char* logged; // empty: nothing is logged
    } rows[] = {
        // Missing arguments read as 0, false, "undefined" or null.
        { "gl.bindBuffer()", "" },
        { "gl.blendFunc(1)", "" },
        { "gl.viewport()", "" },
        { "gl.drawArrays()", "" },
        { "gl.bufferData()", "" },
        { "gl.bufferSubData(GL.ARRAY_BUFFER)", "" },
        { "gl.vertexAttribPointer()", "WebGL.vertexAttribPointer: Error(GL_INVALID_ENUM): invalid type" },
        { "gl.uniform4fv()", "" },
        { "gl.uniformMatrix4fv()", "" },
        { "gl.vertexAttrib4fv(0)", "" },
        { "gl.shaderSource()", "" },
        { "gl.getExtension()", "gl.getExtension(undefined) not implemented!" },
        // Null and wrong-kind objects are null.
        { "gl.useProgram(null)", "" },
        { "gl.attachShader(null, null)", "" },
        { "gl.bindBuffer(GL.ARRAY_BUFFER, scene.program)", "" },
        { "gl.deleteTexture(scene.vertices)", "" },
        { "gl.compileShader({})", "" },
        { "gl.uniform1f(null, 1.0)", "" },
        // Typed arrays of the wrong kind, and out-of-range numbers.
        { "gl.uniform4fv(scene.color, new Uint8Array(16))", "" },
        { "gl.uniform4iv(scene.color, new Float64Array(4))", "" },
        { "gl.bufferSubData(GL.ARRAY_BUFFER, 1e300, new Float32Array(4))",
            "WebGL.bufferSubData: Error(GL_INVALID_VALUE)" },
        { "gl.bufferSubData(GL.ARRAY_BUFFER, NaN, 'text')", "" },
        { "gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_SHORT, -1e300)", "WebGL.drawElements" },
        { "gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, Infinity)", "WebGL.vertexAttribPointer" },
        { "gl.bufferData(GL.ARRAY_BUFFER, 'text', GL.STATIC_DRAW)", "" },
        // A function called on something that is not a context does nothing.
        { "gl.clear.call(scene.vertices, GL.COLOR_BUFFER_BIT)", "" },
        { "gl.clear.call(undefined, GL.COLOR_BUFFER_BIT)", "" },
        { "gl.getError.call({})", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        LogCapture capture;
        // The first run is for its log output and its result is dropped. The call is run again
        // below, after the log has been taken, to check that no exception came out, so a row must
        // stand being run twice.
        evalString(std::string("try { ") + row.call + "; 'ok' } catch (e) { String(e) }");
        const std::string log = capture.take();
        // For a row with no expected text, only lines containing 'WebGL.' count as a failure;
        // unrelated log output is allowed.
        if (*row.logged)
            EXPECT_NE(log.find(row.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("WebGL."), std::string::npos) << log;
        EXPECT_EQ("ok", evalString(std::string("try { ") + row.call + "; 'ok' } catch (e) { String(e) }"));
    }
    // Nothing above threw or broke the context: the scene still draws the same.
    eval("drawScene(gl)");
    WebGLRenderingContext* gl = nativeContext("gl");
    ASSERT_TRUE(gl);
    // The red corner needs the program, buffer, uniform and viewport calls all to work again after
    // the bad ones.
    EXPECT_EQ((std::array<uint8_t, 4> { 255, 0, 0, 255 }), pixelAt(readBack(*gl), 1, 1));
}

TEST_F(WebGLBindingTest, OffersEveryExtensionTheDriverNames)
{
    eval("var gl = makeContext();");
    const std::string glExtensions = [&] {
        // glGetString answers for the current context, so the one under test is made current
        // first. A null answer is turned into an empty list.
        nativeContext("gl")->makeCurrent();
        const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return std::string(text ? text : "");
    }();
    std::vector<std::string> expected;
    // Pairs the driver's names with the names scripts see. The order matters, since the expected
    // names are joined in this order and compared with the joined list from the script.
    for (const auto& [glName, webGLName] : std::vector<std::pair<std::string, std::string>> {
             { "GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc" },
             { "GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1" },
             { "GL_OES_texture_float", "OES_texture_float" },
             { "GL_OES_standard_derivatives", "OES_standard_derivatives" } }) {
        // The spaces on both sides make this a match of whole names: GL_OES_texture_float must not
        // be found inside GL_OES_texture_float_linear, and the first and last names need a space
        // to match as well.
        if ((" " + glExtensions + " ").find(" " + glName + " ") != std::string::npos)
            expected.push_back(webGLName);
    }
    std::string joined;
    for (const std::string& name : expected)
        joined += (joined.empty() ? "" : ",") + name;
    EXPECT_EQ(joined, evalString("gl.getSupportedExtensions().join()"));

    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name, evalString("gl.getExtension('" + name + "').getExtensionName()"));
        // The WEBKIT_ prefix is accepted on request, but the object still reports its plain name.
        EXPECT_EQ(name, evalString("gl.getExtension('WEBKIT_" + name + "').getExtensionName()"));
        EXPECT_EQ("true", evalString("gl.getExtension('" + name + "') instanceof vorel_native.WebGLExtension"));
        // Two requests for one extension give two objects, so scripts cannot compare extensions by
        // identity.
        EXPECT_EQ("false", evalString("gl.getExtension('" + name + "') === gl.getExtension('" + name + "')"));
    }
    // Started after the loop, so it holds just the message for the refused name. MOZ_WEBKIT_ in
    // front of a known name is not accepted: the script gets null and the log repeats the name as
    // given.
    LogCapture capture;
    EXPECT_EQ("null", evalString("String(gl.getExtension('MOZ_WEBKIT_OES_texture_float'))"));
    EXPECT_NE(capture.take().find("gl.getExtension(MOZ_WEBKIT_OES_texture_float) not implemented!"), std::string::npos);
}

TEST_F(WebGLBindingTest, EachOfferedExtensionWorks)
{
    eval("var gl = makeContext();");
    WebGLRenderingContext* gl = nativeContext("gl");
    ASSERT_TRUE(gl);
    // The blocks below search this list and are skipped for an extension the driver lacks, so the
    // test can pass with few of them present.
    const std::string supported = evalString("gl.getSupportedExtensions().join()");
    EXPECT_EQ(std::string::npos, supported.find("pvrtc")) << "Mesa has no PVRTC";
    EXPECT_EQ("null", evalString("String(gl.getExtension('WEBGL_compressed_texture_pvrtc'))"));

    // The shader uses dFdx, dFdy and fwidth, which GLSL ES 1.00 has only through this extension.
    // The 1 expected is the compile status.
    if (supported.find("OES_standard_derivatives") != std::string::npos) {
        SCOPED_TRACE("OES_standard_derivatives");
        // A fragment shader that takes derivatives compiles once the extension is on.
        EXPECT_EQ("1",
            evalString("gl.getExtension('OES_standard_derivatives');"
                       "var s = gl.createShader(GL.FRAGMENT_SHADER);"
                       "gl.shaderSource(s, '#extension GL_OES_standard_derivatives : enable\\n"
                       "precision mediump float; varying vec2 v;"
                       "void main() { gl_FragColor = vec4(dFdx(v.x), dFdy(v.y), fwidth(v.x), 1.0); }');"
                       "gl.compileShader(s); gl.getShaderParameter(s, GL.COMPILE_STATUS)"));
    }
    // The texture uploads themselves are the texture operations' part; their
    // formats reach the driver on the context's GL context.
    if (supported.find("OES_texture_float") != std::string::npos) {
        SCOPED_TRACE("OES_texture_float");
        EXPECT_EQ("OES_texture_float", evalString("gl.getExtension('OES_texture_float').getExtensionName()"));
        // The calls below go straight to GL and act on whichever context is current, so the one
        // under test has to be current first.
        gl->makeCurrent();
        // Four texels of four channels for the 2 by 2 upload below. The values do not matter; the
        // test asks whether the driver takes the format.
        const float texels[4 * 4] = {};
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_FLOAT, texels);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        glDeleteTextures(1, &texture);
    }
    if (supported.find("WEBGL_compressed_texture_etc1") != std::string::npos) {
        SCOPED_TRACE("WEBGL_compressed_texture_etc1");
        EXPECT_EQ("WEBGL_compressed_texture_etc1",
            evalString("gl.getExtension('WEBGL_compressed_texture_etc1').getExtensionName()"));
        gl->makeCurrent();
        // ETC1 stores a block of 4 by 4 texels in 8 bytes, so this is the full data for the 4 by 4
        // texture below, and sizeof(block) is the image size GL expects.
        const uint8_t block[8] = {};
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, 4, 4, 0, sizeof(block), block);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        glDeleteTextures(1, &texture);
    }
    // Also covers the errors that the script calls above may have left; those of the direct
    // uploads were fetched by glGetError on the spot.
    EXPECT_EQ("0", evalString("gl.getError()"));
}

TEST_F(WebGLBindingTest, TheMainCanvasDrawsOnTheScreenContextOthersOnAChild)
{
    // SetUp chose mode 1, where main canvases draw offscreen too. The mode has to be put back
    // before getContext is called, since the choice between screen and child context is what this
    // test looks at.
    m_context->runtimeMode = 0;
    eval("var main = vorel_native.getContext(vorel_native.createCanvas(true), 1, 1);"
         "var other = vorel_native.getContext(vorel_native.createCanvas(false), 1, 1);"
         "other.clear(0x4000);");
    WebGLRenderingContext* main = nativeContext("main");
    WebGLRenderingContext* other = nativeContext("other");
    ASSERT_TRUE(main && other);
    // The main canvas uses the runtime's own GL context. The other canvas has a different one,
    // with the runtime's as its parent.
    EXPECT_EQ(m_context->glContext.get(), main->glContext());
    ASSERT_TRUE(other->glContext());
    EXPECT_NE(m_context->glContext.get(), other->glContext());
    EXPECT_EQ(m_context->glContext.get(), other->glContext()->parent());
    // The same canvas hands out the same context; another kind is refused.
    EXPECT_EQ("true",
        evalString("var c = vorel_native.createCanvas(false);"
                   "vorel_native.getContext(c, 1, 1) === vorel_native.getContext(c, 1, 1)"));
    // This canvas already handed out a context of kind 1, and the request for kind 0 gives null.
    EXPECT_EQ("null", evalString("String(vorel_native.getContext(c, 0, 0))"));
}

TEST_F(WebGLBindingTest, ACanvasDoesNotKeepItsContextAlive)
{
    // The context counts its canvas; were the canvas to count the context too,
    // neither would ever go.
    ObjectRef<HTMLCanvasElement> canvas = m_context->createCanvas(false);
    ObjectRef<CoreObject> first = canvas->getContext(1, GLContext::Alpha);
    ASSERT_TRUE(first);
    // A count of 1 means that first is the sole owner; a counted reference in the canvas would
    // make it 2.
    EXPECT_EQ(1, first->refCount());
    // Releases the last reference, so the context is destroyed here. The canvas has to notice
    // this, or the next getContext would hand out a dead object.
    first = {};
    ObjectRef<CoreObject> second = canvas->getContext(1, GLContext::Alpha);
    auto* gl = dynamic_cast<WebGLRenderingContext*>(second.get());
    ASSERT_TRUE(gl) << "a new context once the old one went";
    // Drawing once and asking for the error shows that the new context works, not merely that a
    // pointer came back.
    gl->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(GLenum(GL_NO_ERROR), gl->getError());
}

// The platform services give the runtime its image registry and texture
// memory manager, and install the Image class beside the WebGL classes.
TEST_F(WebGLBindingTest, ImagesComeWithThePlatformServices)
{
    EXPECT_EQ("object", evalString("typeof new vorel_native.Image()")) << "scripts can make images";
    // Both managers are held through base types, so the casts check which classes the services
    // supplied. The registry is asserted first, and a null cache would fail its own cast.
    ASSERT_TRUE(m_context->imageSystem);
    EXPECT_NE(nullptr, dynamic_cast<ImageSystemRegistry*>(m_context->imageSystem.get()));
    EXPECT_NE(nullptr, dynamic_cast<ImageCacheManager*>(m_context->imageCache.get()));
}

// A canvas gives its drawing as a PNG data URL: its WebGL context's surface,
// or a transparent image of its size before it has a context.
TEST_F(WebGLBindingTest, CanvasesGiveTheirDrawingAsDataUrls)
{
    // Width and height stay 0 and pixels stays empty when decoding fails, so the size assertions
    // of the callers catch it.
    struct Decoded {
        int width { 0 };
        int height { 0 };
        std::vector<uint8_t> pixels;
    };
    // Evaluates the expression, cuts off the prefix, decodes the base64 text and then the PNG. It
    // returns a value, so it records failures with EXPECT and leaves stopping to its callers.
    auto decode = [this](const std::string& expression) {
        const std::string url = evalString(expression);
        Decoded decoded;
        const std::string prefix = "data:image/png;base64,";
        EXPECT_EQ(prefix, url.substr(0, prefix.size()));
        // With nothing after the 22 characters of the prefix there is no image to decode, and the
        // subtraction below would have no valid length for a shorter string.
        if (url.size() <= prefix.size())
            return decoded;
        const std::string png = base64DecodeToString(url.data() + prefix.size(), url.size() - prefix.size());
        int channels = 0;
        // The final 4 asks stb_image for RGBA whatever the file holds, so a pixel is four bytes
        // here even if channels reports another number. The result is freed by stbi_image_free
        // when the pointer goes.
        std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &decoded.width,
                &decoded.height, &channels, 4),
            stbi_image_free);
        // stb_image returns null for data it cannot read; pixels is then left empty.
        if (pixels)
            decoded.pixels.assign(pixels.get(), pixels.get() + size_t(decoded.width) * size_t(decoded.height) * 4);
        return decoded;
    };

    // The sides differ, so swapped width and height would show. No context is requested for this
    // canvas.
    eval("var blank = vorel_native.createCanvas(false); blank.width = 5; blank.height = 3;");
    const Decoded blank = decode("blank.toDataURL()");
    ASSERT_EQ(5, blank.width);
    ASSERT_EQ(3, blank.height);
    // 5 * 3 pixels of four channels are 60 bytes, and transparent black means that the alpha bytes
    // are 0 as well.
    EXPECT_EQ(std::vector<uint8_t>(5 * 3 * 4, 0), blank.pixels) << "fully transparent";

    eval("var drawnCanvas = vorel_native.createCanvas(false); drawnCanvas.width = 16; drawnCanvas.height = 16;"
         "var gl = vorel_native.getContext(drawnCanvas, 1, 1);"
         "gl.clearColor(1, 0.5, 0, 1); gl.clear(GL.COLOR_BUFFER_BIT);");
    const Decoded drawn = decode("drawnCanvas.toDataURL()");
    ASSERT_EQ(canvasSize, drawn.width);
    ASSERT_EQ(canvasSize, drawn.height);
    // Steps one pixel of four bytes at a time, and the trace shows the pixel's number. ASSERT
    // stops at the first wrong one; 256 pixels could otherwise report the same fault again and
    // again.
    for (size_t pixel = 0; pixel < drawn.pixels.size(); pixel += 4) {
        SCOPED_TRACE(pixel / 4);
        ASSERT_EQ(255, drawn.pixels[pixel]);
        // A green of 0.5 is 127.5 on the scale of 255, which may be stored as 127 or 128, so a
        // difference of 1 is accepted. The other channels are 0 or 1 and have to be exact.
        ASSERT_NEAR(128, drawn.pixels[pixel + 1], 1);
        ASSERT_EQ(0, drawn.pixels[pixel + 2]);
        ASSERT_EQ(255, drawn.pixels[pixel + 3]);
    }
}
