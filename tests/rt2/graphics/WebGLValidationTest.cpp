// Invalid calls: each is logged in the WebGL format and reaches no GL call.
#include "tests/rt2/graphics/WebGLTestScene.h"
#include "tests/support/LogCapture.h"

#include <functional>
#include <limits>

using namespace vorel;
using namespace vorel::test;

namespace {

// A context with a linked program reading attribute 0, a 3-vertex array on
// it and a 3-index element array.
struct Scene {
    ObjectRef<WebGLRenderingContext> gl;
    ObjectRef<WebGLProgram> program;
    ObjectRef<WebGLBuffer> vertices;
    ObjectRef<WebGLBuffer> indices;
};

Scene makeScene(GLContext& screen)
{
    Scene scene;
    scene.gl = makeOffscreenContext(screen);
    WebGLRenderingContext& gl = *scene.gl;
    scene.program = buildProgram(gl, positionVertexShader, colorFragmentShader);
    gl.useProgram(scene.program.get());
    std::vector<float> xy { -1, -1, 1, -1, -1, 1 };
    scene.vertices = gl.createBuffer();
    gl.bindBuffer(GL_ARRAY_BUFFER, scene.vertices.get());
    gl.bufferData(GL_ARRAY_BUFFER, floatData(xy), GL_STATIC_DRAW);
    gl.vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
    gl.enableVertexAttribArray(0);
    std::vector<uint16_t> elements { 0, 1, 2 };
    scene.indices = gl.createBuffer();
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indices.get());
    gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, uint16Data(elements), GL_STATIC_DRAW);
    return scene;
}

// The parts of the record a skipped call could have changed.
struct RecordSnapshot {
    explicit RecordSnapshot(const GLStateRecord& record)
        : arrayBuffer(record.arrayBuffer)
        , elementArrayBuffer(record.elementArrayBuffer)
        , program(record.program)
        , blend { record.blendSrcRGB, record.blendDstRGB, record.blendSrcAlpha, record.blendDstAlpha }
        , stencilFunc(record.stencilFront.func)
        , stencilFail(record.stencilFront.fail)
        , viewport(record.viewport)
        , attribPointer(record.vertexAttribs[0].pointer)
        , attribType(record.vertexAttribs[0].type)
    {
    }
    bool operator==(const RecordSnapshot&) const = default;

    GLuint arrayBuffer, elementArrayBuffer, program;
    std::array<GLenum, 4> blend;
    GLenum stencilFunc, stencilFail;
    std::array<GLint, 4> viewport;
    const void* attribPointer;
    GLenum attribType;
};

class WebGLValidationTest : public ScreenContextFixture { };

TEST_F(WebGLValidationTest, InvalidCallsAreLoggedAndSkipped)
{
    using Step = std::function<void(Scene&)>;
    const auto nothing = [](Scene&) {};
    const int64_t huge = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* name;
        Step prepare;
        Step call;
        const char* message;
    } cases[] = {
        { "blend factor", nothing, [](Scene& s) { s.gl->blendFunc(GL_ONE, 0x1234); },
            "WebGL.blendFunc: Error(GL_INVALID_ENUM): invalid blend factor" },
        { "stencil function", nothing, [](Scene& s) { s.gl->stencilFunc(0x1234, 0, 0xFF); },
            "WebGL.stencilFunc: Error(GL_INVALID_ENUM): invalid function" },
        { "stencil op", nothing, [](Scene& s) { s.gl->stencilOpSeparate(GL_FRONT, GL_KEEP, 0x1234, GL_KEEP); },
            "WebGL.stencilOpSeparate: Error(GL_INVALID_ENUM): invalid stencil operation" },
        { "negative viewport", nothing, [](Scene& s) { s.gl->viewport(0, 0, -1, 4); },
            "WebGL.viewport: Error(GL_INVALID_VALUE): width or height < 0" },
        { "renderbuffer format", nothing, [](Scene& s) { s.gl->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA, 4, 4); },
            "WebGL.renderbufferStorage: Error(GL_INVALID_ENUM): invalid internalformat" },
        { "texture name", nothing,
            [](Scene& s) {
                auto texture = WebGLTexture::adopt(nullptr, 0x80000000u);
                s.gl->bindTexture(GL_TEXTURE_2D, texture.get());
            },
            "WebGL.bindTexture: Error(GL_INVALID_VALUE): texture id inValid" },
        { "attribute type", nothing, [](Scene& s) { s.gl->vertexAttribPointer(0, 2, GL_FIXED, false, 0, 0); },
            "WebGL.vertexAttribPointer: Error(GL_INVALID_ENUM): invalid type" },
        { "attribute offset unaligned", nothing,
            [](Scene& s) { s.gl->vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 2); },
            "WebGL.vertexAttribPointer: Error(GL_INVALID_OPERATION): offset or stride not a multiple of the type "
            "size" },
        { "attribute pointer without buffer", [](Scene& s) { s.gl->deleteBuffer(s.vertices.get()); },
            [](Scene& s) { s.gl->vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 64); },
            "WebGL.vertexAttribPointer: Error(GL_INVALID_OPERATION): no buffer bound" },
        { "buffer bound to both targets", nothing,
            [](Scene& s) { s.gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.vertices.get()); },
            "WebGL.bindBuffer: Error(GL_INVALID_OPERATION): buffer already bound to another target" },
        { "buffer size", nothing,
            [](Scene& s) { s.gl->bufferData(GL_ARRAY_BUFFER, ScriptValue::number(1e15), GL_STATIC_DRAW); },
            "WebGL.bufferData: Error(GL_INVALID_VALUE): size too large" },
        { "buffer usage", nothing, [](Scene& s) { s.gl->bufferData(GL_ARRAY_BUFFER, ScriptValue::number(16), 0x1234); },
            "WebGL.bufferData: Error(GL_INVALID_ENUM): invalid usage" },
        { "sub data past the end", nothing,
            [huge](Scene& s) {
                float value = 0;
                s.gl->bufferSubData(GL_ARRAY_BUFFER, huge, &value, sizeof(value));
            },
            "WebGL.bufferSubData: Error(GL_INVALID_VALUE): buffer overflow" },
        { "sub data on a deleted buffer", [](Scene& s) { s.gl->deleteBuffer(s.vertices.get()); },
            [](Scene& s) {
                float value = 0;
                s.gl->bufferSubData(GL_ARRAY_BUFFER, 0, &value, sizeof(value));
            },
            "WebGL.bufferSubData: Error(GL_INVALID_OPERATION): no buffer bound" },
        { "draw mode", nothing, [](Scene& s) { s.gl->drawArrays(7, 0, 3); },
            "WebGL.drawArrays: Error(GL_INVALID_ENUM): invalid draw mode" },
        { "draw past the vertex array", nothing, [](Scene& s) { s.gl->drawArrays(GL_TRIANGLES, 1, 3); },
            "WebGL.drawArrays: Error(GL_INVALID_OPERATION): attempt to access out of bounds arrays" },
        { "draw with an overflowing range", nothing,
            [](Scene& s) { s.gl->drawArrays(GL_TRIANGLES, std::numeric_limits<GLint>::max(), 3); },
            "WebGL.drawArrays: Error(GL_INVALID_OPERATION): attempt to access out of bounds arrays" },
        { "draw with a deleted array enabled",
            [](Scene& s) {
                auto other = s.gl->createBuffer();
                s.gl->bindBuffer(GL_ARRAY_BUFFER, other.get());
                s.gl->deleteBuffer(s.vertices.get());
            },
            [](Scene& s) { s.gl->drawArrays(GL_TRIANGLES, 0, 3); },
            "WebGL.drawArrays: Error(GL_INVALID_OPERATION): attribs not setup correctly" },
        { "draw with a deleted program", [](Scene& s) { s.gl->deleteProgram(s.program.get()); },
            [](Scene& s) { s.gl->drawArrays(GL_TRIANGLES, 0, 3); },
            "WebGL.drawArrays: Error(GL_INVALID_OPERATION): no valid shader program in use" },
        { "index type", nothing, [](Scene& s) { s.gl->drawElements(GL_TRIANGLES, 3, GL_FLOAT, 0); },
            "WebGL.drawElements: Error(GL_INVALID_ENUM): invalid type" },
        { "index offset unaligned", nothing,
            [](Scene& s) { s.gl->drawElements(GL_TRIANGLES, 1, GL_UNSIGNED_SHORT, 1); },
            "WebGL.drawElements: Error(GL_INVALID_OPERATION): offset not a multiple of the type size" },
        { "indices past the element array", nothing,
            [](Scene& s) { s.gl->drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 2); },
            "WebGL.drawElements: Error(GL_INVALID_OPERATION): request out of bounds for current ELEMENT_ARRAY_BUFFER" },
        { "indices with an overflowing range", nothing,
            [](Scene& s) {
                s.gl->drawElements(GL_TRIANGLES, std::numeric_limits<GLsizei>::max(), GL_UNSIGNED_SHORT, 4);
            },
            "WebGL.drawElements: Error(GL_INVALID_OPERATION): request out of bounds for current ELEMENT_ARRAY_BUFFER" },
        { "index beyond the vertex array",
            [](Scene& s) {
                uint16_t index = 3;
                s.gl->bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 4, &index, sizeof(index));
            },
            [](Scene& s) { s.gl->drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0); },
            "WebGL.drawElements: Error(GL_INVALID_OPERATION): attempt to access out of bounds arrays" },
        { "indices from client memory", [](Scene& s) { s.gl->deleteBuffer(s.indices.get()); },
            [](Scene& s) { s.gl->drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0); },
            "WebGL.drawElements: Error(GL_INVALID_OPERATION): no buffer bound" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = makeScene(*m_screen);
        c.prepare(scene);
        scene.gl->makeCurrent();
        while (glGetError() != GL_NO_ERROR) { }
        const RecordSnapshot before(scene.gl->glContext()->stateCache().record());
        const uint32_t drawsBefore = GLStateCache::drawCallCount();

        LogCapture capture;
        c.call(scene);
        const std::string log = capture.take();

        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(GLStateCache::drawCallCount(), drawsBefore);
        EXPECT_TRUE(RecordSnapshot(scene.gl->glContext()->stateCache().record()) == before);
    }
}

TEST_F(WebGLValidationTest, IndicesChangedInPlaceAreCheckedAgain)
{
    Scene scene = makeScene(*m_screen);
    WebGLRenderingContext& gl = *scene.gl;
    const uint32_t draws = GLStateCache::drawCallCount();
    gl.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0);
    gl.drawElements(GL_TRIANGLES, 2, GL_UNSIGNED_SHORT, 2);
    EXPECT_EQ(GLStateCache::drawCallCount(), draws + 2);

    // Only the first index now points past the array: a draw of the last two
    // still passes, one that reads the first does not.
    uint16_t outOfRange = 7;
    gl.bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, &outOfRange, sizeof(outOfRange));
    LogCapture capture;
    gl.drawElements(GL_TRIANGLES, 2, GL_UNSIGNED_SHORT, 2);
    gl.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0);
    const std::string log = capture.take();
    EXPECT_EQ(GLStateCache::drawCallCount(), draws + 3);
    EXPECT_NE(log.find("attempt to access out of bounds arrays"), std::string::npos) << log;

    // Growing the vertex array to 8 vertices makes index 7 valid.
    std::vector<float> xy(16, 0.0f);
    gl.bufferData(GL_ARRAY_BUFFER, floatData(xy), GL_STATIC_DRAW);
    gl.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0);
    EXPECT_EQ(GLStateCache::drawCallCount(), draws + 4);
    EXPECT_EQ(gl.getError(), GLenum(GL_NO_ERROR));
}

// What an attribute's array can serve is known between draws; a buffer
// given a new size, or an attribute pointed anew, is measured again.
TEST_F(WebGLValidationTest, VertexLimitsFollowTheBufferAndThePointer)
{
    Scene scene = makeScene(*m_screen);
    WebGLRenderingContext& gl = *scene.gl;
    const uint32_t draws = GLStateCache::drawCallCount();
    std::vector<float> twoVertices(4, 0.0f);
    std::vector<float> fourVertices(8, 0.0f);
    struct Case {
        const char* name;
        std::function<void()> change;
        bool drawsThreeVertices;
    } cases[] = {
        { "as made", [] {}, true },
        { "the buffer shrunk to two vertices",
            [&] { gl.bufferData(GL_ARRAY_BUFFER, floatData(twoVertices), GL_STATIC_DRAW); }, false },
        { "the buffer grown to four", [&] { gl.bufferData(GL_ARRAY_BUFFER, floatData(fourVertices), GL_STATIC_DRAW); },
            true },
        { "the attribute pointed two vertices in", [&] { gl.vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 16); },
            false },
        { "the attribute pointed one vertex in", [&] { gl.vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 8); }, true },
        { "the attribute given a stride of two vertices", [&] { gl.vertexAttribPointer(0, 2, GL_FLOAT, false, 16, 0); },
            false },
    };
    uint32_t expectedDraws = draws;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        LogCapture capture;
        // Twice: the second draw meets what the first one learnt.
        for (int i = 0; i < 2; ++i) {
            gl.drawArrays(GL_TRIANGLES, 0, 3);
            expectedDraws += c.drawsThreeVertices ? 1 : 0;
        }
        const std::string log = capture.take();
        EXPECT_EQ(GLStateCache::drawCallCount(), expectedDraws);
        EXPECT_EQ(!c.drawsThreeVertices, log.find("attempt to access out of bounds arrays") != std::string::npos)
            << log;
    }
}

TEST_F(WebGLValidationTest, ShaderSlotsFollowTheirRules)
{
    auto gl = makeOffscreenContext(*m_screen);
    auto program = gl->createProgram();
    auto vs1 = gl->createShader(GL_VERTEX_SHADER);
    auto vs2 = gl->createShader(GL_VERTEX_SHADER);
    auto fs = gl->createShader(GL_FRAGMENT_SHADER);

    EXPECT_TRUE(program->attachShader(vs1.get()));
    EXPECT_FALSE(program->attachShader(vs1.get())) << "the same shader twice";
    EXPECT_FALSE(program->attachShader(vs2.get())) << "a second vertex shader";
    EXPECT_FALSE(program->detachShader(vs2.get())) << "not the one in the slot";
    EXPECT_EQ(program->vertexShader(), vs1.get());
    EXPECT_TRUE(program->attachShader(fs.get()));

    // The slot counts its shader: the script's last reference may go.
    WebGLShader* attached = fs.get();
    const int32_t refs = attached->refCount();
    fs = {};
    EXPECT_EQ(attached->refCount(), refs - 1);
    EXPECT_EQ(program->fragmentShader(), attached);
    EXPECT_TRUE(program->detachShader(attached));
    EXPECT_EQ(program->fragmentShader(), nullptr);

    LogCapture capture;
    gl->attachShader(program.get(), vs2.get());
    gl->detachShader(program.get(), nullptr);
    const std::string log = capture.take();
    EXPECT_NE(log.find("attachShader attachShader error"), std::string::npos) << log;
    EXPECT_NE(log.find("detachShader detachShader error"), std::string::npos) << log;
}

} // namespace
