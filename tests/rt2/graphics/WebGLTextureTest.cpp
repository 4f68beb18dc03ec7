// Textures and pixels through the WebGL script class: scripts upload from
// typed arrays, images and canvases, draw, and read back on an offscreen Mesa
// context; the texture memory manager of a runtime context sees the uploads
// and draws.
#include "rt2/base/Base64.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageBinding.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageCodec.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/WebGLBindings.h"
#include "rt2/resources/FileUtils.h"
#include "tests/rt2/bindings/ScriptTestContext.h"
#include "tests/rt2/graphics/WebGLTestScene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <GLES2/gl2ext.h>
#include <filesystem>

namespace vorel {
namespace {

// Runs scripts against an offscreen WebGL context and checks texture uploads, draws, pixel reads,
// image encoding and the texture memory manager. The fixture builds a screen context, a runtime
// context with an image cache, a script global named gl and JavaScript helpers, and writes a small
// PNG to a temporary directory. Scripts and native calls work on the same context, so state set by
// one is seen by the other. Refused calls are judged by their log text, accepted ones by an empty
// log or by pixels read back. Teardown puts the process-wide work directory and screen metrics
// back.
constexpr int canvasSize = 16;

// Helpers shared by the tests through script globals. newTexture leaves the new texture bound and
// sets NEAREST, which makes a texture without mipmaps complete. texels attaches the texture to a
// framebuffer of its own and then binds null, so a framebuffer the test had bound does not survive
// the call. Its rows are multiples of 4 bytes, so the default pack alignment of 4 adds no padding.
// drawTexture leaves its texture bound on unit 0, and canvasPixel reads whichever framebuffer is
// bound.
constexpr const char* helperScript = R"JS(
var GL = { TEXTURE_2D: 0x0DE1, RGBA: 0x1908, RGB: 0x1907, UNSIGNED_BYTE: 0x1401, FLOAT: 0x1406,
    UNSIGNED_SHORT_4_4_4_4: 0x8033, UNSIGNED_SHORT_5_6_5: 0x8363, TEXTURE_MIN_FILTER: 0x2801,
    TEXTURE_MAG_FILTER: 0x2800, NEAREST: 0x2600, FRAMEBUFFER: 0x8D40, COLOR_ATTACHMENT0: 0x8CE0,
    UNPACK_ALIGNMENT: 0x0CF5, PACK_ALIGNMENT: 0x0D05, UNPACK_FLIP_Y_WEBGL: 0x9240,
    UNPACK_PREMULTIPLY_ALPHA_WEBGL: 0x9241, ETC1: 0x8D64, TEXTURE0: 0x84C0, ARRAY_BUFFER: 0x8892,
    ELEMENT_ARRAY_BUFFER: 0x8893, STATIC_DRAW: 0x88E4, TRIANGLES: 4, UNSIGNED_SHORT: 0x1403,
    VERTEX_SHADER: 0x8B31, FRAGMENT_SHADER: 0x8B30, COLOR_BUFFER_BIT: 0x4000, SCISSOR_TEST: 0x0C11 };
function newTexture() {
    var t = gl.createTexture();
    gl.bindTexture(GL.TEXTURE_2D, t);
    gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, GL.NEAREST);
    gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER, GL.NEAREST);
    return t;
}
// The w x h RGBA texels of `t`, bottom row first, as "r,g,b,a" texts.
function texels(t, w, h) {
    var fb = gl.createFramebuffer();
    gl.bindFramebuffer(GL.FRAMEBUFFER, fb);
    gl.framebufferTexture2D(GL.FRAMEBUFFER, GL.COLOR_ATTACHMENT0, GL.TEXTURE_2D, t, 0);
    var p = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, GL.RGBA, GL.UNSIGNED_BYTE, p);
    gl.bindFramebuffer(GL.FRAMEBUFFER, null);
    gl.deleteFramebuffer(fb);
    var out = [];
    for (var i = 0; i < w * h; ++i)
        out.push([p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]].join(','));
    return out;
}
// Draws `t` over the whole canvas with drawElements.
function drawTexture(t) {
    var vs = gl.createShader(GL.VERTEX_SHADER);
    gl.shaderSource(vs, 'attribute vec2 a_position; varying vec2 v_uv;\n' +
        'void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n');
    gl.compileShader(vs);
    var fs = gl.createShader(GL.FRAGMENT_SHADER);
    gl.shaderSource(fs, 'precision mediump float; varying vec2 v_uv; uniform sampler2D u_tex;\n' +
        'void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n');
    gl.compileShader(fs);
    var program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.bindAttribLocation(program, 0, 'a_position');
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.viewport(0, 0, 16, 16);
    var vertices = gl.createBuffer();
    gl.bindBuffer(GL.ARRAY_BUFFER, vertices);
    gl.bufferData(GL.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, 1, 1, -1, 1]), GL.STATIC_DRAW);
    gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0);
    gl.enableVertexAttribArray(0);
    var indices = gl.createBuffer();
    gl.bindBuffer(GL.ELEMENT_ARRAY_BUFFER, indices);
    gl.bufferData(GL.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2, 0, 2, 3]), GL.STATIC_DRAW);
    gl.activeTexture(GL.TEXTURE0);
    gl.bindTexture(GL.TEXTURE_2D, t);
    gl.uniform1i(gl.getUniformLocation(program, 'u_tex'), 0);
    gl.drawElements(GL.TRIANGLES, 6, GL.UNSIGNED_SHORT, 0);
}
function canvasPixel(x, y) {
    var p = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, p);
    return [p[0], p[1], p[2], p[3]].join(',');
}
)JS";

// A 2 x 2 image: red, green on the top row; blue, white on the bottom one.
const uint8_t quadPixels[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };

class WebGLTextureTest : public test::ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The metrics are static, so what an earlier test left is dropped before the view size is
        // set to match the 100 x 80 drawable.
        ScreenMetrics::reset(nullptr);
        ScreenMetrics::setViewSize(100, 80, 1);
        m_screen = iOSGLContext::create();
        ASSERT_TRUE(m_screen) << "no OpenGL ES 2 context: is Mesa installed?";
        ASSERT_TRUE(m_screen->attachDrawableStorage(m_drawable));
        m_context = std::make_unique<NativeContext>(std::make_shared<RuntimeServices>());
        // The function given to the cache returns 0 at every call, so nothing that depends on it
        // varies between runs.
        m_context->imageCache = std::make_unique<ImageCacheManager>([] { return int64_t(0); });
        // FileUtils is a singleton. The old directory is kept so that TearDown can restore it and
        // later tests do not inherit this test's temporary one.
        m_savedWorkDirectory = FileUtils::getInstance().getWorkDirectory();
        FileUtils::getInstance().setWorkDirectory(m_dir.withSlash());
        registerWebGLBindings(ctx(), global());
        registerImageBinding(ctx(), global());
        m_canvas = test::TestCanvas::create(canvasSize, canvasSize, false);
        m_gl = WebGLRenderingContext::create({ m_screen.get(), 1 }, m_canvas.get(), GLContext::Alpha);
        // This lets the canvas pass a new size on to the context, which the data URL test relies
        // on when it sets the width to 15.
        m_canvas->context = m_gl.get();
        setGlobal("gl", coreObjectToJSValue(ctx(), m_gl.get()));
        // The helpers refer to gl by name inside their bodies, so the global has to be there by
        // the time a test calls them.
        eval(helperScript);
        m_pngPath = (m_dir.path() / "quad.png").string();
        // The quad goes through a real file because a texture made from a file can be reloaded
        // after eviction, which the memory warning test needs.
        savePixelsToFile(m_pngPath.c_str(), quadPixels, 2, 2, false, 2, 2, 4, false, 0);
    }
    void TearDown() override
    {
        // The base teardown runs first, while the native objects that script globals refer to
        // still exist. After it the WebGL context goes before its canvas, and the screen context
        // it was created from goes after both.
        ScriptTest::TearDown();
        m_gl.reset();
        m_canvas.reset();
        m_context.reset();
        m_screen = nullptr;
        FileUtils::getInstance().setWorkDirectory(m_savedWorkDirectory);
        ScreenMetrics::reset(nullptr);
    }

    // The cast holds because SetUp stores an ImageCacheManager in this field. Putting another kind
    // of cache there would make it undefined behaviour.
    ImageCacheManager& cache() { return *static_cast<ImageCacheManager*>(m_context->imageCache.get()); }
    std::string evalString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }
    // A loaded image of the quad, from its file, as the global `name`.
    ObjectRef<Image> loadedImage(const char* name)
    {
        ObjectRef<Image> image = Image::create();
        EXPECT_TRUE(image->setSourceFile(m_pngPath));
        // The load event is fired by hand, so the image counts as loaded by the time this returns
        // and no test has to wait for it.
        image->fireLoadEvent(true);
        setGlobal(name, coreObjectToJSValue(ctx(), image.get()));
        return image;
    }
    // The canvas as scripts hold it: a JS object bound to it.
    JSValueRef canvasValue(test::TestCanvas& canvas)
    {
        // The static local makes one class on the first call and shares it with later calls, so
        // two canvases in a test have the same script class.
        static JSClassRef canvasClass = [] {
            JSClassDefinition definition = kJSClassDefinitionEmpty;
            definition.className = "TestCanvas";
            definition.finalize = finalizeScriptObject;
            return JSClassCreate(&definition);
        }();
        // The canvas is bound to a script object first, so that the conversion on the next line
        // has an object to give back.
        bindNewScriptObject(ctx(), canvasClass, &canvas);
        return coreObjectToJSValue(ctx(), &canvas);
    }
    WebGLTexture* textureOf(const char* expression)
    {
        JSValueRef value = eval(expression);
        // A value that is not an object, such as undefined for an unset variable property, gives
        // null and does not reach the conversion to a native texture.
        return JSValueIsObject(ctx(), value) ? nativeOf<WebGLTexture>(JSValueToObject(ctx(), value, nullptr)) : nullptr;
    }
    // Runs `source` and gives what it logged.
    std::string logOf(const std::string& source)
    {
        // The capture begins just before the source runs, so the text holds what this source
        // logged and nothing from earlier setup. An empty result is how tests show that a call
        // drew no complaint.
        vorel::test::LogCapture capture;
        eval(source);
        return capture.take();
    }

    test::TempDir m_dir;
    // Members are destroyed in reverse order, so standing before m_screen lets the drawable
    // outlive the context whose storage is attached to it.
    HeadlessDrawable m_drawable { 100, 80 };
    std::unique_ptr<iOSGLContext> m_screen;
    std::unique_ptr<NativeContext> m_context;
    ObjectRef<test::TestCanvas> m_canvas;
    ObjectRef<WebGLRenderingContext> m_gl;
    std::string m_pngPath;
    std::string m_savedWorkDirectory;
};

TEST_F(WebGLTextureTest, ImageUploadedDrawnAndReadBack)
{
    loadedImage("img");
    eval("var t = newTexture(); gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, img);"
         "drawTexture(t);");
    // Image row 0 is the texture's first row, which GL puts at the bottom.
    struct {
        int x, y;
        const char* expected;
    } cases[] = {
        { 2, 2, "255,0,0,255" },
        { 13, 2, "0,255,0,255" },
        { 2, 13, "0,0,255,255" },
        { 13, 13, "255,255,255,255" },
    };
    // A texel covers 8 x 8 of the 16 x 16 canvas pixels, so 2 falls in the first row or column and
    // 13 in the second, both clear of the edge between them.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(c.expected, evalString("canvasPixel(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"));
    }
}

TEST_F(WebGLTextureTest, ReadPixelsChecksLengthWithPackAlignment)
{
    eval("gl.clearColor(1, 0, 0, 1); gl.clear(GL.COLOR_BUFFER_BIT);");
    // RGBA rows of 3 pixels are 12 bytes: no padding at any alignment, so
    // RGB (9-byte rows) shows the padding: padded row + 9 bytes for 2 rows.
    struct {
        int alignment;
        int needed;
    } cases[] = { { 1, 18 }, { 2, 19 }, { 4, 21 }, { 8, 25 } };
    // At alignment 4 a 9-byte row is padded to 12. The last row needs no padding, so two rows take
    // 12 + 9 = 21 bytes: an array of 20 is refused and one of 21 is accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment);
        const std::string setup = "gl.pixelStorei(GL.PACK_ALIGNMENT, " + std::to_string(c.alignment) + ");";
        // The array is one byte short and filled with 7, so even a partial write before the
        // refusal would show.
        const std::string shortRead = setup + "var s = new Uint8Array(" + std::to_string(c.needed - 1)
            + ").fill(7); gl.readPixels(0, 0, 3, 2, GL.RGB, GL.UNSIGNED_BYTE, s);";
        const std::string log = logOf(shortRead);
        EXPECT_NE(log.find("WebGL.readPixels: Error(GL_INVALID_OPERATION): buffer size not enough"), std::string::npos)
            << log;
        EXPECT_TRUE(evalBool("s.every(function(v) { return v == 7; })")) << "a refused read wrote nothing";
        EXPECT_EQ("",
            logOf(setup + "var f = new Uint8Array(" + std::to_string(c.needed)
                + "); gl.readPixels(0, 0, 3, 2, GL.RGB, GL.UNSIGNED_BYTE, f);"));
    }
    // Wrong array kinds, a huge rectangle and formats outside the table.
    struct {
        // The huge rectangle needs 65536 x 65536 x 4 = 2^34 bytes. In 32 bits that product wraps
        // to 0, and the 16-byte array would seem large enough.
        const char* call;
        const char* message;
    } refused[] = {
        { "gl.readPixels(0, 0, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, new Float32Array(4))", "need Uint8Array for type" },
        { "gl.readPixels(0, 0, 1, 1, GL.RGBA, GL.FLOAT, new Uint8Array(64))", "need Float32Array for type" },
        { "gl.readPixels(0, 0, 65536, 65536, GL.RGBA, GL.UNSIGNED_BYTE, new Uint8Array(16))",
            "buffer size not enough" },
        { "gl.readPixels(0, 0, -1, 1, GL.RGBA, GL.UNSIGNED_BYTE, new Uint8Array(16))", "width or height < 0" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.call);
        const std::string log = logOf(c.call);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
    EXPECT_EQ("", logOf("gl.readPixels(0, 0, 1, 1, 0x1909, GL.UNSIGNED_BYTE, new Uint8Array(1))"));
    // A 5-6-5 pixel takes 2 bytes, so a row of two is 4 bytes and needs no padding at alignment 4.
    // Two rows make 8 bytes, which four Uint16 elements hold exactly.
    EXPECT_EQ("",
        logOf("gl.pixelStorei(GL.PACK_ALIGNMENT, 4);"
              "var p565 = new Uint16Array(4); gl.readPixels(0, 0, 2, 2, GL.RGB, GL.UNSIGNED_SHORT_5_6_5, "
              "p565);"));
}

TEST_F(WebGLTextureTest, ReadPixelsOutsideTheFramebufferReadsZero)
{
    // Alignment 8: rows of 3 pixels (12 bytes) are padded to 16.
    eval("gl.clearColor(1, 0, 0, 1); gl.clear(GL.COLOR_BUFFER_BIT); gl.pixelStorei(GL.PACK_ALIGNMENT, 8);");
    // Sixteen zeros as join prints them. The first 23 characters are twelve zeros with their
    // eleven commas, which is one unpadded row of 3 pixels.
    const std::string zeros16 = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    const std::string red = "255,0,0,255";
    const struct {
        const char* rectangle;
        // At alignment 8 a 3 x 2 read takes 16 + 12 = 28 bytes, as the last row is not padded. A
        // 2-pixel row is already 8 bytes, so 2 x 2 takes 16.
        int length;
        std::string bytes;
    } cases[] = {
        // A rectangle whose end passes 2^31 on either axis.
        { "2147483647, 0, 2, 2", 16, zeros16 },
        { "0, 2147483647, 2, 2", 16, zeros16 },
        { "-2147483648, 0, 2, 1", 8, "0,0,0,0,0,0,0,0" },
        // Over the edges of the 16 x 16 canvas: the red pixels inside, the
        // rest (row padding included) zero.
        { "-1, 15, 3, 2", 28, "0,0,0,0," + red + "," + red + ",0,0,0,0," + zeros16.substr(0, 23) },
        { "14, 15, 3, 2", 28, red + "," + red + ",0,0,0,0,0,0,0,0," + zeros16.substr(0, 23) },
    };
    // In the case that starts at x = -1, the first row is one pixel of zeros, two red ones and 4
    // bytes of padding. The second row lies at y = 16, above the canvas, and gives 12 more zeros.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rectangle);
        // The array starts full of 7, so a zero in the result proves that the byte was written,
        // even for padding and for pixels off the canvas.
        EXPECT_EQ("",
            logOf("var r = new Uint8Array(" + std::to_string(c.length) + ").fill(7); gl.readPixels(" + c.rectangle
                + ", GL.RGBA, GL.UNSIGNED_BYTE, r);"));
        EXPECT_EQ(c.bytes, evalString("Array.prototype.join.call(r, ',')"));
    }
}

TEST_F(WebGLTextureTest, TypedArrayUploadsFollowThePixelStore)
{
    // 2 x 2 RGBA texels; the sub-image replaces them with the flags of each row.
    eval("var t = newTexture(); gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 2, 2, 0, GL.RGBA, GL.UNSIGNED_BYTE, "
         "new Uint8Array(16));"
         "var source = new Uint8Array([255, 128, 0, 128, 10, 20, 30, 255, 40, 50, 60, 255, 200, 100, 50, 0]);");
    struct {
        // The value 2 turns the flip on just as 1 does in the last row. With premultiplying,
        // 255,128,0 at alpha 128 becomes 128,64,0, because 128 x 128 / 255 is about 64; at alpha 0
        // the colour drops to zero.
        const char* flags;
        const char* texels; // bottom row first
    } cases[] = {
        { "", "255,128,0,128|10,20,30,255|40,50,60,255|200,100,50,0" },
        { "gl.pixelStorei(GL.UNPACK_FLIP_Y_WEBGL, 2);", "40,50,60,255|200,100,50,0|255,128,0,128|10,20,30,255" },
        { "gl.pixelStorei(GL.UNPACK_PREMULTIPLY_ALPHA_WEBGL, 1);", "128,64,0,128|10,20,30,255|40,50,60,255|0,0,0,0" },
        { "gl.pixelStorei(GL.UNPACK_PREMULTIPLY_ALPHA_WEBGL, 1); gl.pixelStorei(GL.UNPACK_FLIP_Y_WEBGL, 1);",
            "40,50,60,255|0,0,0,0|128,64,0,128|10,20,30,255" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Pixel store flags outlast the upload that used them, so both go back to 0 before a case
        // sets its own.
        eval(std::string("gl.pixelStorei(GL.UNPACK_FLIP_Y_WEBGL, 0); gl.pixelStorei(GL.UNPACK_PREMULTIPLY_ALPHA_WEBGL, "
                         "0);")
            + c.flags
            + "gl.bindTexture(GL.TEXTURE_2D, t);"
              "gl.texSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 2, 2, GL.RGBA, GL.UNSIGNED_BYTE, source);");
        EXPECT_EQ(c.texels, evalString("texels(t, 2, 2).join('|')"));
        // The same array feeds all four cases. A flip or premultiply done in place would give the
        // next case changed input.
        EXPECT_EQ("255,128,0,128", evalString("source.slice(0, 4).join(',')")) << "the script's array is untouched";
    }

    // RGB rows of one pixel with unpack alignment 4: 4 + 3 bytes for 2 rows,
    // and a flip that moves padded rows out of an array holding only 7 bytes.
    eval("gl.pixelStorei(GL.UNPACK_PREMULTIPLY_ALPHA_WEBGL, 0); gl.pixelStorei(GL.UNPACK_FLIP_Y_WEBGL, 1);"
         "gl.pixelStorei(GL.UNPACK_ALIGNMENT, 3);" // ignored: stays 4
         "var rgb = newTexture();");
    // The pixels alone fill 6 bytes, but the first row is padded from 3 to 4, so the upload needs
    // 7 and this array is one short.
    const std::string shortLog
        = logOf("gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGB, 1, 2, 0, GL.RGB, GL.UNSIGNED_BYTE, new Uint8Array(6));");
    EXPECT_NE(
        shortLog.find("WebGL.texImage2D: Error(GL_INVALID_OPERATION): buffer size not big enough"), std::string::npos)
        << shortLog;
    // The 0 in fourth place is the padding byte after the first row. The second row ends the array
    // without padding, so flipping whole padded rows would touch a byte that is not there.
    EXPECT_EQ("",
        logOf("gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGB, 1, 2, 0, GL.RGB, GL.UNSIGNED_BYTE, "
              "new Uint8Array([1, 2, 3, 0, 4, 5, 6]));"));
    // The flip puts the second row at the bottom. Alpha reads as 255 because an RGB texture stores
    // none.
    EXPECT_EQ("4,5,6,255|1,2,3,255", evalString("texels(rgb, 1, 2).join('|')"));
}

TEST_F(WebGLTextureTest, InvalidUploadsAreLoggedAndSkipped)
{
    loadedImage("img");
    eval("var t = newTexture();");
    struct {
        // The call with 0x7fffffff on both sides would need about 2^66 bytes at 16 bytes a texel,
        // more than 64 bits can count. It has to be refused as too large and not judged by a
        // wrapped product.
        const char* call;
        const char* message;
    } cases[] = {
        { "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 2, 2, 0, GL.RGBA, GL.UNSIGNED_BYTE, new Uint8Array(15))",
            "WebGL.texImage2D: Error(GL_INVALID_OPERATION): buffer size not big enough" },
        { "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 2, 2, 0, 0x1234, GL.UNSIGNED_BYTE, new Uint8Array(16))",
            "WebGL.texImage2D: Error(GL_INVALID_VALUE): format or type invalid" },
        { "gl.texSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 0x7fffffff, 0x7fffffff, GL.RGBA, GL.FLOAT, new Uint8Array(16))",
            "WebGL.texSubImage2D: Error(GL_INVALID_OPERATION): buffer size not big enough" },
        { "gl.texSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 2, 2, GL.RGBA, GL.UNSIGNED_BYTE, null)",
            "WebGL.texSubImage2D: Error(GL_INVALID_VALUE): no pixels" },
        { "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGB, GL.UNSIGNED_BYTE, img)",
            "WebGL.texImage2D: Error(GL_INVALID_ENUM): format must be the same as internalformat" },
        { "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGB, GL.RGB, GL.UNSIGNED_SHORT_4_4_4_4, img)",
            "WebGL.texImage2D: Error(GL_INVALID_ENUM): type must be matched with format" },
        { "gl.texSubImage2D(GL.TEXTURE_2D, 0, 0, 0, GL.RGBA, GL.FLOAT, img)",
            "WebGL.texSubImage2D: Error(GL_INVALID_ENUM): type must be matched with format" },
        { "gl.texSubImage2D(GL.TEXTURE_2D, 0, 0, 0, GL.RGBA, GL.UNSIGNED_BYTE, null)",
            "WebGL.texSubImage2D: Error(GL_INVALID_VALUE): no image data" },
        { "gl.bindTexture(GL.TEXTURE_2D, null); gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, "
          "img)",
            "WebGL.texImage2D: Error(GL_INVALID_OPERATION): no texture bound to target" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // One case unbinds the texture, so it is bound again before every call. getError clears an
        // error left earlier, so the 0 expected below speaks for this call alone.
        eval("gl.bindTexture(GL.TEXTURE_2D, t); gl.getError();");
        const std::string log = logOf(c.call);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(0, int(JSValueToNumber(ctx(), eval("gl.getError()"), nullptr))) << "GL saw no call";
    }
    // Eight arguments pick no form.
    EXPECT_EQ("", logOf("gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 2, 2, 0, GL.RGBA, GL.UNSIGNED_BYTE)"));
}

TEST_F(WebGLTextureTest, ImageEdgeCases)
{
    // Not loaded: a 1 x 1 texture of zeros.
    ObjectRef<Image> pending = Image::create();
    setGlobal("pending", coreObjectToJSValue(ctx(), pending.get()));
    // The level first holds texels of 9, so the zeros read below must come from uploading the
    // pending image and not from a texture that was empty anyway.
    eval("var t = newTexture(); gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 2, 2, 0, GL.RGBA, GL.UNSIGNED_BYTE, "
         "new Uint8Array(16).fill(9));"
         "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, pending);");
    EXPECT_EQ("0,0,0,0", evalString("texels(t, 1, 1).join('|')"));

    // A sub-image from the image, at an offset, with the unpack alignment at 8.
    loadedImage("img");
    // The level is 3 texels wide and starts without data. The 2 x 2 image goes in at x = 1 and
    // fills columns 1 and 2 of both rows.
    eval("gl.pixelStorei(GL.UNPACK_ALIGNMENT, 8); var big = newTexture();"
         "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 3, 2, 0, GL.RGBA, GL.UNSIGNED_BYTE, null);"
         "gl.texSubImage2D(GL.TEXTURE_2D, 0, 1, 0, GL.RGBA, GL.UNSIGNED_BYTE, img);");
    // With 3 texels to a row, indices 1 and 2 are in the bottom row, 4 and 5 in the row above.
    // Indices 0 and 3 lie left of the sub-image and are not compared.
    EXPECT_EQ("255,0,0,255|0,255,0,255|0,0,255,255|255,255,255,255",
        evalString("var x = texels(big, 3, 2); [x[1], x[2], x[4], x[5]].join('|')"));
    // The script's alignment must still be in force after an image upload, since later uploads
    // from typed arrays work out their row padding from it.
    EXPECT_EQ(8, m_gl->glContext()->stateCache().record().unpackAlignment);
}

TEST_F(WebGLTextureTest, PackedImageUploadsReadTightRows)
{
    // A 3 x 2 image in RGBA 4444 has 6-byte rows: with alignment 4 GL would
    // start the second row 2 bytes late.
    const uint8_t pixels[24]
        = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 255, 0, 255, 255, 255 };
    const std::string path = (m_dir.path() / "wide.png").string();
    savePixelsToFile(path.c_str(), pixels, 3, 2, false, 3, 2, 4, false, 0);
    ObjectRef<Image> image = Image::create();
    ASSERT_TRUE(image->setSourceFile(path));
    image->fireLoadEvent(true);
    setGlobal("wide", coreObjectToJSValue(ctx(), image.get()));
    // The type argument makes the upload use 16-bit texels. The image's channels are 0 or 255,
    // which four bits hold exactly, so the colours below can be compared for equality.
    eval("var t = newTexture(); gl.pixelStorei(GL.UNPACK_ALIGNMENT, 4);"
         "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_SHORT_4_4_4_4, wide); drawTexture(t);");
    // Second image row (texture row 1): white, yellow, cyan.
    EXPECT_EQ("255,255,255,255", evalString("canvasPixel(2, 13)"));
    // A texel is 16 / 3, about 5.3, pixels wide, so x = 2, 8 and 13 fall in columns 0, 1 and 2.
    EXPECT_EQ("255,255,0,255", evalString("canvasPixel(8, 13)"));
    EXPECT_EQ("0,255,255,255", evalString("canvasPixel(13, 13)"));
    EXPECT_EQ(4, m_gl->glContext()->stateCache().record().unpackAlignment);
}

TEST_F(WebGLTextureTest, OddWidthImageUploadsIgnoreAlignmentEight)
{
    // A 3 x 2 RGBA image has 12-byte rows: with alignment 8 GL would read the
    // second row from byte 16 and run 4 bytes past the decoded block (a heap
    // over-read under AddressSanitizer; shifted colours without it).
    const uint8_t pixels[24]
        = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 255, 0, 255, 255, 255 };
    const std::string path = (m_dir.path() / "odd.png").string();
    savePixelsToFile(path.c_str(), pixels, 3, 2, false, 3, 2, 4, false, 0);
    ObjectRef<Image> image = Image::create();
    ASSERT_TRUE(image->setSourceFile(path));
    image->fireLoadEvent(true);
    setGlobal("odd", coreObjectToJSValue(ctx(), image.get()));
    eval("var t = newTexture(); gl.pixelStorei(GL.UNPACK_ALIGNMENT, 8);"
         "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, odd);");
    // slice(3) drops the bottom row and leaves the second image row, the one a wrong row start
    // would shift. The unpack alignment of 8 has no effect on this read, which follows the pack
    // alignment.
    EXPECT_EQ("255,255,255,255|255,255,0,255|0,255,255,255", evalString("texels(t, 3, 2).slice(3).join('|')"));
    EXPECT_EQ(8, m_gl->glContext()->stateCache().record().unpackAlignment) << "the script's alignment is kept";
}

// Before: an image was decoded whatever size its header claimed (a 1 MB PNG
// of 16384 x 16384 became 1 GiB of pixels on the main thread at every upload)
// and handed to GL, which refuses sizes past its limit anyway.
TEST_F(WebGLTextureTest, ImageLargerThanTheTextureLimitIsNotDecoded)
{
    const int limit = m_screen->maxTextureSize();
    ASSERT_GT(limit, 0);
    // One row is enough to pass the limit on one axis while the test's own buffer stays small:
    // with a limit of 16384 it takes 16385 x 4 = 65,540 bytes.
    std::vector<uint8_t> row(size_t(limit + 1) * 4, 255);
    const std::string path = (m_dir.path() / "wide.png").string();
    savePixelsToFile(path.c_str(), row.data(), limit + 1, 1, false, limit + 1, 1, 4, false, 0);
    ObjectRef<Image> image = Image::create();
    ASSERT_TRUE(image->setSourceFile(path));
    image->fireLoadEvent(true);
    setGlobal("wide", coreObjectToJSValue(ctx(), image.get()));
    const std::string refused
        = "Image: refused to decode " + std::to_string(limit + 1) + " x 1 pixels (limit " + std::to_string(limit) + ")";
    for (const char* call : { "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, wide)",
             "gl.texSubImage2D(GL.TEXTURE_2D, 0, 0, 0, GL.RGBA, GL.UNSIGNED_BYTE, wide)" }) {
        SCOPED_TRACE(call);
        // A fresh texture is bound for both calls, so a refusal cannot be the one for having no
        // texture bound.
        eval("var t = newTexture();");
        // GL keeps an error until it is read and may hold more than one, so the loop empties them.
        // The check after the call then speaks for that call alone.
        while (glGetError() != GL_NO_ERROR) { }
        test::LogCapture capture;
        eval(call);
        const std::string logged = capture.text();
        EXPECT_NE(std::string::npos, logged.find(refused)) << logged;
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << "nothing reached GL";
    }
}

TEST_F(WebGLTextureTest, ImageUploadRecordsTheTextureOfItsTarget)
{
    loadedImage("img");
    // The texture bound last (on unit 1) is not the one the upload writes.
    eval("var target = newTexture(); gl.activeTexture(GL.TEXTURE0 + 1); var other = newTexture();"
         "gl.activeTexture(GL.TEXTURE0);"
         "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, img);");
    WebGLTexture* target = textureOf("target");
    WebGLTexture* other = textureOf("other");
    ASSERT_TRUE(target && other);
    // The source path marks a texture as one that can be reloaded from a file. Recorded on the
    // wrong object, it would let the image be restored into the other texture.
    EXPECT_TRUE(target->hasSourcePath());
    EXPECT_EQ(2u, target->width());
    EXPECT_FALSE(other->hasSourcePath());
    // This is the width a texture reports before an upload has set one, so it shows that the
    // upload left the other texture's record alone.
    EXPECT_EQ(0xFFFFFFFFu, other->width());
    EXPECT_EQ("255,0,0,255|0,255,0,255", evalString("texels(target, 2, 1).join('|')"));
}

TEST_F(WebGLTextureTest, MemoryWarningShrinksAndDrawBringsBack)
{
    loadedImage("img");
    eval("var t = newTexture(); gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, img);"
         // A file texture overwritten from an array can no longer be restored.
         "var overwritten = newTexture(); gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, img);"
         "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 1, 1, 0, GL.RGBA, GL.UNSIGNED_BYTE, new Uint8Array([1, 2, 3, "
         "4]));");
    WebGLTexture* texture = textureOf("t");
    ASSERT_TRUE(texture);
    // Both textures are counted, though the overwritten one has lost its source path. The count
    // follows textures, not the chance to restore them.
    EXPECT_EQ(2u, cache().textureCount());
    EXPECT_FALSE(textureOf("overwritten")->hasSourcePath());

    // The update changes the GL storage of textures, so the context that owns them is made current
    // first.
    m_gl->makeCurrent();
    // Passing true raises the memory warning. The texture with a source path is evicted; the
    // overwritten one keeps its texel 1,2,3,4, because no file could bring that back.
    cache().update(true);
    EXPECT_TRUE(texture->isEvicted());
    // An evicted texture keeps its name and a level that reads as zeros. Attaching it to a
    // framebuffer and reading does not restore it; the draw below does.
    EXPECT_EQ("0,0,0,0", evalString("texels(t, 1, 1).join('|')"));
    EXPECT_EQ("1,2,3,4", evalString("texels(overwritten, 1, 1).join('|')"));

    // A draw restores it from its file at once, while the warning is still raised.
    eval("drawTexture(t);");
    // After the draw the cache points at this very texture, and the restore is already finished
    // and not waiting in a queue.
    EXPECT_EQ(texture, cache().boundTexture());
    EXPECT_FALSE(texture->isQueued());
    EXPECT_FALSE(texture->isEvicted());
    EXPECT_EQ("255,0,0,255|0,255,0,255", evalString("texels(t, 2, 1).join('|')"));

    // Deleting has to clear the cache's bound pointer as well as lower the count, or the cache
    // would go on pointing at a deleted texture. The overwritten texture remains as the one still
    // counted.
    eval("gl.deleteTexture(t);");
    EXPECT_EQ(1u, cache().textureCount());
    EXPECT_EQ(nullptr, cache().boundTexture());
}

TEST_F(WebGLTextureTest, CompressedFormatsNeedTheirExtension)
{
    const bool hasEtc1 = evalBool("gl.getSupportedExtensions().indexOf('WEBGL_compressed_texture_etc1') >= 0");
    eval("var t = newTexture(); gl.getError();");
    // Eight bytes is the right size for a 4 x 4 ETC1 image, so the first call fails for its format
    // and not its length: the script has not asked for the extension yet.
    struct {
        const char* call;
        const char* message;
    } refused[] = {
        { "gl.compressedTexImage2D(GL.TEXTURE_2D, 0, GL.ETC1, 4, 4, 0, new Uint8Array(8))", "invalid format" },
        { "gl.compressedTexImage2D(GL.TEXTURE_2D, 0, 0x1234, 4, 4, 0, new Uint8Array(8))", "invalid format" },
        { "gl.compressedTexSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 4, 4, 0x8C00, new Uint8Array(32))", "invalid format" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.call);
        const std::string log = logOf(c.call);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
    // The skip stands after the refusals because those hold on every driver. What follows needs a
    // driver that really takes ETC1 data.
    if (!hasEtc1)
        GTEST_SKIP() << "the driver offers no ETC1";
    // Asking for the extension is what opens the format to this context. Being listed as supported
    // was not enough for the first call above.
    eval("gl.getExtension('WEBGL_compressed_texture_etc1');");
    // ETC1 packs a 4 x 4 block into 8 bytes. An 8 x 4 image is two blocks, so 8 bytes are refused
    // here and 16 are accepted below.
    const std::string wrongSize
        = logOf("gl.compressedTexImage2D(GL.TEXTURE_2D, 0, GL.ETC1, 8, 4, 0, new Uint8Array(8))");
    EXPECT_NE(wrongSize.find("Error(GL_INVALID_VALUE): data size does not match dimensions"), std::string::npos)
        << wrongSize;
    EXPECT_EQ("", logOf("gl.compressedTexImage2D(GL.TEXTURE_2D, 0, GL.ETC1, 8, 4, 0, new Uint8Array(16))"));
    EXPECT_EQ(0, int(JSValueToNumber(ctx(), eval("gl.getError()"), nullptr)));
}

TEST_F(WebGLTextureTest, DataURLRoundTrip)
{
    // Bottom half red, top half half-transparent blue, read with a pack
    // alignment that pads odd-width rows.
    m_canvas->setWidth(15);
    // The first clear paints the whole surface blue. Clears obey the scissor box, so the second
    // one turns just rows 0 to 7 red.
    eval("gl.pixelStorei(GL.PACK_ALIGNMENT, 8); gl.viewport(0, 0, 15, 16); gl.clearColor(0, 0, 1, 1);"
         "gl.clear(GL.COLOR_BUFFER_BIT); gl.enable(GL.SCISSOR_TEST); gl.scissor(0, 0, 15, 8);"
         "gl.clearColor(1, 0, 0, 1); gl.clear(GL.COLOR_BUFFER_BIT); gl.disable(GL.SCISSOR_TEST);");
    const std::string url = m_gl->toDataURL();
    const std::string prefix = "data:image/png;base64,";
    // rfind with position 0 tests for a prefix and does not search the rest of the long string.
    ASSERT_EQ(0u, url.rfind(prefix, 0));
    const std::string payload = url.substr(prefix.size());
    const std::string png = base64DecodeToString(payload.data(), payload.size());
    int32_t width = 0;
    int32_t height = 0;
    ImagePixelBlock pixels = decodeImageData(
        reinterpret_cast<const uint8_t*>(png.data()), png.size(), width, height, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(15, width);
    ASSERT_EQ(16, height);
    // Offscreen surfaces are encoded in GL's row order: the PNG's first row is the bottom one.
    const test::Rgba red { 255, 0, 0, 255 };
    const test::Rgba blue { 0, 0, 255, 255 };
    // Rows 7 and 8 sit on either side of the colour change. A 15-pixel row is 60 bytes and pads to
    // 64 at alignment 8, so padding taken for pixels would move the data by 4 bytes more with each
    // row.
    for (int row : { 0, 7, 8, 15 }) {
        for (int column : { 0, 14 }) {
            SCOPED_TRACE(testing::Message() << column << "," << row);
            // The decoded block has no row padding: a row is exactly 15 x 4 bytes, whatever the
            // pack alignment in force.
            const uint8_t* p = pixels.get() + (size_t(row) * 15 + size_t(column)) * 4;
            EXPECT_EQ((row < 8 ? red : blue), (test::Rgba { p[0], p[1], p[2], p[3] }));
        }
    }
    // The encoder needs its own idea of row layout while it reads, but the script's pack alignment
    // has to be 8 again once it returns.
    EXPECT_EQ(8, m_gl->glContext()->stateCache().record().packAlignment);
}

TEST_F(WebGLTextureTest, TempFilesHoldTheRectangle)
{
    eval("gl.clearColor(0, 1, 0, 1); gl.clear(GL.COLOR_BUFFER_BIT);");
    struct {
        bool jpeg;
        const char* extension;
    } cases[] = { { false, ".png" }, { true, ".jpg" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // The call takes the 4 x 4 rectangle at the origin and writes it scaled to 8 x 8, the size
        // the decoded file is checked for below.
        const std::string path = evalString(
            std::string("gl.toTempFilePathSync(0, 0, 4, 4, 8, 8, ") + (c.jpeg ? "true" : "false") + ", 90)");
        ASSERT_EQ(0u, path.rfind("user://tmp/tmp_", 0)) << path;
        EXPECT_EQ(c.extension, path.substr(path.size() - 4));
        const std::string disk = (m_dir.path() / "tmp" / path.substr(std::string("user://tmp/").size())).string();
        int32_t width = 0;
        int32_t height = 0;
        ImagePixelBlock pixels = decodeImageFile(disk.c_str(), width, height, GL_UNSIGNED_BYTE, 4, false, false);
        ASSERT_TRUE(pixels) << disk;
        EXPECT_EQ(8, width);
        EXPECT_EQ(8, height);
        // JPEG is lossy, so the colour is compared with a tolerance. The same check serves the PNG
        // case.
        test::expectPixelNear({ pixels[0], pixels[1], pixels[2], pixels[3] }, { 0, 255, 0, 255 });
    }
    // Sizes out of range are refused before anything is read or allocated.
    const char* refused[] = {
        "gl.toTempFilePathSync(0, 0, 0, 4, 8, 8, false, 0)",
        "gl.toTempFilePathSync(0, 0, 4, 4, -8, 8, false, 0)",
        "gl.toTempFilePathSync(0, 0, 1000000, 1000000, 8, 8, false, 0)",
        "gl.toTempFilePathSync(0, 0, 4, 4, 8, 1000000, true, 0)",
    };
    for (const char* call : refused) {
        SCOPED_TRACE(call);
        vorel::test::LogCapture capture;
        const std::string path = evalString(call);
        const std::string log = capture.take();
        EXPECT_NE(log.find("WebGL.toTempFilePathSync: Error(GL_INVALID_VALUE)"), std::string::npos) << log;
        // A refused call still returns a path, and no file may stand there. substr throws if the
        // text is shorter than the prefix, so this line relies on that path being returned.
        EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "tmp" / path.substr(std::string("user://tmp/").size())));
    }
}

TEST_F(WebGLTextureTest, CanvasSourcesCopyThroughTheirContext)
{
    // A second canvas whose context draws yellow.
    auto sourceCanvas = test::TestCanvas::create(canvasSize, canvasSize, false);
    auto source = WebGLRenderingContext::create({ m_screen.get(), 1 }, sourceCanvas.get(), GLContext::Alpha);
    // The copy finds the source's context through this pointer. Without it the canvas would count
    // as empty, like the blank one below.
    sourceCanvas->context = source.get();
    // No makeCurrent stands between drawing on this second context and the script's copy into the
    // first, so changing contexts is left to the calls themselves.
    source->clearColor(1, 1, 0, 1);
    source->clear(GL_COLOR_BUFFER_BIT);
    auto emptyCanvas = test::TestCanvas::create(3, 5, false);
    setGlobal("drawn", canvasValue(*sourceCanvas));
    setGlobal("blank", canvasValue(*emptyCanvas));
    eval("var t = newTexture(); gl.texImage2D_canvas(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, drawn);");
    EXPECT_EQ("255,255,0,255", evalString("texels(t, 1, 1)[0]"));
    // Index 255 is the top-right texel of 16 x 16. Together with the bottom-left one above it
    // shows that the copy reached both ends of the surface.
    EXPECT_EQ("255,255,0,255", evalString("texels(t, 16, 16)[255]"));
    // The source's own binding is as it was.
    source->makeCurrent();
    // Texture bindings belong to a context, so the source is made current before its cache is
    // asked. Its backing texture must still be on the 2D target after the copy has read from it.
    EXPECT_EQ(source->backingTexture()->name(), source->glContext()->stateCache().boundTextureName(GL_TEXTURE_2D));

    // A canvas without a context gives an empty level of its size.
    eval("var e = newTexture(); gl.texImage2D_canvas(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, blank);"
         "var fb = gl.createFramebuffer(); gl.bindFramebuffer(GL.FRAMEBUFFER, fb);"
         "gl.framebufferTexture2D(GL.FRAMEBUFFER, GL.COLOR_ATTACHMENT0, GL.TEXTURE_2D, e, 0);"
         "gl.clearColor(0, 0, 1, 1); gl.clear(GL.COLOR_BUFFER_BIT);");
    // A framebuffer is complete when its attachment has a nonzero size and a renderable format, so
    // this shows that the blank canvas still gave the level storage.
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), m_gl->checkFramebufferStatus(GL_FRAMEBUFFER));
    // Pixel (2, 4) is the far corner of a 3 x 5 level. A smaller level would not hold it, so the
    // blue read here confirms the full size.
    EXPECT_EQ("0,0,255,255", evalString("canvasPixel(2, 4)"));
    eval("gl.bindFramebuffer(GL.FRAMEBUFFER, null);");

    // A sub-image from the source at an offset.
    eval("var part = newTexture();"
         "gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 20, 20, 0, GL.RGBA, GL.UNSIGNED_BYTE, new Uint8Array(1600));"
         "gl.texSubImage2D_canvas(GL.TEXTURE_2D, 0, 4, 4, GL.RGBA, GL.UNSIGNED_BYTE, drawn);");
    EXPECT_EQ("0,0,0,0", evalString("texels(part, 20, 20)[0]"));
    // 4 x 20 + 4 is row 4, column 4, the first texel the copy writes. From there the 16 x 16
    // source just fits, ending at row and column 19 of the 20 x 20 level.
    EXPECT_EQ("255,255,0,255", evalString("texels(part, 20, 20)[4 * 20 + 4]"));

    // With nothing bound there is no texture to copy into, so the call is refused even though the
    // source canvas is a good one.
    const std::string log = logOf("gl.bindTexture(GL.TEXTURE_2D, null);"
                                  "gl.texImage2D_canvas(GL.TEXTURE_2D, 0, GL.RGBA, GL.RGBA, GL.UNSIGNED_BYTE, drawn);");
    EXPECT_NE(log.find("Error(GL_INVALID_OPERATION): no texture bound to target"), std::string::npos) << log;
}

TEST_F(WebGLTextureTest, CreateTextureObjectCopiesTheSurfaceAndKeepsBindings)
{
    // The script leaves a texture on unit 0 and then makes unit 2 active, so the copy can be
    // checked for upsetting either the active unit or a binding on another one.
    eval("gl.clearColor(1, 0, 1, 1); gl.clear(GL.COLOR_BUFFER_BIT);"
         "var kept = newTexture(); gl.activeTexture(GL.TEXTURE0 + 2);");
    ObjectRef<WebGLTexture> copy = m_gl->createTextureObject();
    ASSERT_TRUE(copy);
    const GLStateRecord& record = m_gl->glContext()->stateCache().record();
    EXPECT_EQ(2u, record.activeUnit);
    EXPECT_EQ(textureOf("kept")->name(), record.units[0].names[0]);
    setGlobal("copy", coreObjectToJSValue(ctx(), copy.get()));
    eval("gl.activeTexture(GL.TEXTURE0);");
    // With 16 texels to a row, index 17 is row 1, column 1, one texel in from the corner.
    EXPECT_EQ("255,0,255,255", evalString("texels(copy, 16, 16)[17]"));
    EXPECT_EQ(1u, cache().textureCount()) << "the copy is not the memory manager's";
}

TEST_F(WebGLTextureTest, NativeReadPixelsChecksItsDestination)
{
    m_gl->clearColor(0, 0, 1, 1);
    m_gl->clear(GL_COLOR_BUFFER_BIT);
    // The largest read that is accepted takes 16 bytes. The rest of the 64 stays at 7 and shows a
    // write past the end.
    std::vector<uint8_t> bytes(64, 7);
    struct {
        const char* name;
        GLsizei width, height;
        GLenum format, type;
        bool withDestination;
        size_t byteLength;
        // The size of one array element in bytes. A wrong one is refused even when the length
        // would do: 16 bytes hold a float RGBA pixel, but not as 1-byte elements.
        uint32_t elementSize;
        const char* message; // null: read
    } cases[] = {
        { "no destination", 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, false, 4, 1,
            "WebGL.readPixels: Error(GL_INVALID_VALUE): no destination ArrayBufferView" },
        { "element size", 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, true, 4, 2,
            "WebGL.readPixels: Error(GL_INVALID_OPERATION): ArrayBufferView was the wrong type for the pixel format" },
        { "float elements", 1, 1, GL_RGBA, GL_FLOAT, true, 16, 1,
            "WebGL.readPixels: Error(GL_INVALID_OPERATION): ArrayBufferView was the wrong type for the pixel format" },
        { "too short", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, true, 15, 1,
            "WebGL.readPixels: Error(GL_INVALID_OPERATION): buffer size not big enough" },
        { "unknown format", 1, 1, 0x1234, GL_UNSIGNED_BYTE, true, 64, 1,
            "WebGL.readPixels: Error(GL_INVALID_ENUM): invalid format or type" },
        { "exact", 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, true, 16, 1, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(bytes.begin(), bytes.end(), 7);
        vorel::test::LogCapture capture;
        // The length passed is the case's own, not the vector's 64. The check must go by that
        // number: with 15 the 2 x 2 read is refused, though the memory behind the pointer would
        // hold it.
        m_gl->readPixelsInto(0, 0, c.width, c.height, c.format, c.type, c.withDestination ? bytes.data() : nullptr,
            c.byteLength, c.elementSize);
        const std::string log = capture.take();
        if (c.message) {
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
            EXPECT_EQ(7, bytes[0]);
        } else {
            EXPECT_EQ("", log);
            EXPECT_EQ((std::vector<uint8_t> { 0, 0, 255, 255, 0, 0, 255, 255 }),
                std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8));
            // Four RGBA pixels fill bytes 0 to 15, so byte 16 is the first that must keep its 7.
            EXPECT_EQ(7, bytes[16]) << "nothing past the rectangle";
        }
    }
}

TEST_F(WebGLTextureTest, TextureParametersAndSizeWarning)
{
    eval("var t = newTexture();");
    struct {
        const char* pname;
        // Both filters read NEAREST because newTexture sets them. The last row passes the texture
        // target where a parameter name belongs, and -1 is the answer for a name that is not one.
        int expected;
    } cases[] = {
        { "GL.TEXTURE_MIN_FILTER", 0x2600 },
        { "GL.TEXTURE_MAG_FILTER", 0x2600 },
        { "0x2802", 0x2901 }, // WRAP_S: REPEAT by default
        { "0x0DE1", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pname);
        EXPECT_EQ(c.expected,
            int(JSValueToNumber(
                ctx(), eval(std::string("gl.getTexParameter(GL.TEXTURE_2D, ") + c.pname + ")"), nullptr)));
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // One texel over the limit draws a warning, but the upload still goes to GL, whose own error
    // is read below. An image this wide is stopped before GL; an upload that gives its size
    // directly is not.
    const std::string log = logOf("gl.texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, " + std::to_string(maxSize + 1)
        + ", 1, 0, GL.RGBA, GL.UNSIGNED_BYTE, null)");
    EXPECT_NE(log.find("The size of textrue(" + std::to_string(maxSize + 1) + ",1) exceeds the limitted size("
                  + std::to_string(maxSize) + ") of this device."),
        std::string::npos)
        << log;
    EXPECT_EQ(GL_INVALID_VALUE, int(JSValueToNumber(ctx(), eval("gl.getError()"), nullptr))) << "uploaded anyway";
}

} // namespace
} // namespace vorel
