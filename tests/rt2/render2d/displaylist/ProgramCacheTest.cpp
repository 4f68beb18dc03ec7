// The program cache and uniform uploads on Mesa: programs found again by
// their texts, failures logged once, the built-ins, and filter values of each
// uniform type read back from GL.
#include "tests/rt2/render2d/displaylist/RendererFixture.h"

#include "rt2/render2d/displaylist/FilterTable.h"
#include "tests/support/LogCapture.h"

using namespace vorel;
using namespace vorel::test;
using namespace vorel::displaylist;

namespace {

constexpr const char* plainVertex = "\nattribute vec2 aVertexPosition;\nvoid main(void) {\n"
                                    "gl_Position = vec4(aVertexPosition, 0.0, 1.0);\n}\n";

class ProgramCacheTest : public RendererFixture {
protected:
    ProgramCache& cache() { return *renderer->programs(); }
};

TEST(ProgramSourceHash, IsTheByteWalkInUnsigned32Bits)
{
    struct {
        std::string_view text;
        uint32_t hash;
    } cases[] = {
        { "", 0 }, { "a", 97 }, { "ab", 97 * 131 + 98 }, { "\xff", 0xFFFFFFFF }, // bytes are signed: -1
        { "Ad", 65 * 131 + 100 }, { "B\xe1", 66 * 131 - 31 }, // the same value as "Ad"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hashProgramSource(c.text), c.hash);
    }
}

TEST_F(ProgramCacheTest, BuiltinsBuildOnceWithTheirAttributesAndUniforms)
{
    LogCapture capture;
    for (size_t i = 0; i < builtinProgramCount; ++i) {
        SCOPED_TRACE(builtinProgramTable[i].name);
        ShaderProgram* program = cache().getBuiltin(i);
        ASSERT_TRUE(program);
        EXPECT_EQ(cache().getBuiltin(i), program);
        EXPECT_EQ(renderer->gl()->getProgramParameter(program->program(), GL_LINK_STATUS), GL_TRUE);
        std::set<std::string> names;
        for (const auto& uniform : program->uniforms())
            names.insert(uniform->name);
        EXPECT_TRUE(i == BlurProgram || i == GlowProgram || names.count("projectionVector"));
        EXPECT_FALSE(program->attributes().empty());
    }
    EXPECT_EQ(cache().programCount(), builtinProgramCount);
    EXPECT_EQ(capture.text().find("ERROR"), std::string::npos) << capture.text();
}

TEST_F(ProgramCacheTest, SameTextsShareOneProgramAndLogTheirFailureOnce)
{
    LogCapture capture;
    // The fragment reads a varying the vertex shader never writes: linking fails.
    const char* fragment = "precision mediump float;\nvarying vec4 vMissing;\n"
                           "void main(void) {\ngl_FragColor = vMissing;\n}\n";
    ShaderProgram* first = cache().getProgram("first", plainVertex, fragment);
    ShaderProgram* second = cache().getProgram("second", plainVertex, fragment);
    EXPECT_EQ(first, second);
    const std::string log = capture.take();
    EXPECT_NE(log.find("ERROR::SHADER(first)::PROGRAM::LINKING_FAILED::"), std::string::npos) << log;
    EXPECT_EQ(log.find("second"), std::string::npos) << "logged once, under the first name";

    // A fragment shader that does not compile logs the one text for both kinds.
    ShaderProgram* broken = cache().getProgram("broken", plainVertex, "void main(void) { not glsl }");
    EXPECT_NE(capture.text().find("ERROR::SHADER::VERTEX::COMPILATION_FAILED: msg: "), std::string::npos);
    EXPECT_TRUE(broken) << "a program that failed is kept and returned";
    EXPECT_EQ(cache().getProgram("again", plainVertex, "void main(void) { not glsl }"), broken);

    // Texts that hash alike but differ byte for byte are two programs.
    const std::string a = std::string(plainVertex) + "Ad";
    const std::string b = std::string(plainVertex) + "B\xe1";
    ASSERT_EQ(hashProgramSource(a), hashProgramSource(b));
    EXPECT_NE(cache().getProgram("a", a, fragment), cache().getProgram("b", b, fragment));
}

TEST_F(ProgramCacheTest, UniformValuesOfEachType)
{
    const char* fragment = R"(
precision mediump float;
uniform float uF; uniform vec2 uV2; uniform vec3 uV3; uniform vec4 uV4;
uniform int uI; uniform bool uB; uniform ivec2 uI2; uniform ivec3 uI3; uniform ivec4 uI4; uniform bvec2 uB2;
uniform mat2 uM2; uniform mat3 uM3; uniform mat4 uM4; uniform sampler2D uS;
void main(void) {
    float f = uF + uV2.x + uV3.x + uV4.x + float(uI) + float(uI2.x) + float(uI3.x) + float(uI4.x) + uM2[0][0]
        + uM3[0][0] + uM4[0][0] + texture2D(uS, vec2(0.5)).x;
    if (uB || uB2.x) f += 1.0;
    gl_FragColor = vec4(f);
}
)";
    ShaderProgram* program = cache().getProgram("types", plainVertex, fragment);
    WebGLRenderingContext& gl = *renderer->gl();
    gl.useProgram(program->program());
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<float> expected; // what GL holds afterwards
        bool integer;
    };
    const Case cases[] = {
        { "uF", { 1.5 }, { 1.5f }, false },
        { "uV2", { 1, -2 }, { 1, -2 }, false },
        { "uV3", { 1, 2, 3 }, { 1, 2, 3 }, false },
        { "uV4", { 0.25, 0.5, 0.75, 1 }, { 0.25f, 0.5f, 0.75f, 1 }, false },
        { "uI", { 2.9 }, { 2 }, true },
        { "uI2", { -2.9, 3.1 }, { -2, 3 }, true },
        { "uI3", { 1, 2, 3 }, { 1, 2, 3 }, true },
        { "uI4", { 4, 3, 2, 1 }, { 4, 3, 2, 1 }, true },
        { "uB", { 2.9 }, { 1 }, true },
        { "uB2", { 0, 1 }, { 0, 1 }, true },
        { "uM2", { 1, 2, 3, 4 }, { 0, 0, 0, 0 }, false }, // FLOAT_MAT2 sets nothing
        { "uM3", { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, false },
        { "uM4", { 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4 }, { 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4 },
            false },
        { "uS", { 1.7 }, { 1 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramUniform* uniform = nullptr;
        for (const auto& candidate : program->uniforms())
            if (candidate->name == c.name)
                uniform = candidate.get();
        ASSERT_TRUE(uniform) << "the uniform is active";
        uniform->setValues(gl, c.values.data(), uint32_t(c.values.size()));
        gl.makeCurrent();
        std::vector<float> got(c.expected.size());
        if (c.integer) {
            std::vector<GLint> ints(c.expected.size());
            glGetUniformiv(program->program()->name(), uniform->location, ints.data());
            std::copy(ints.begin(), ints.end(), got.begin());
        } else {
            glGetUniformfv(program->program()->name(), uniform->location, got.data());
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ProgramCacheTest, ScratchIsReallocatedOnlyWhenTheCountChanges)
{
    ProgramUniform uniform;
    uniform.type = GL_FLOAT_VEC4;
    const double four[4] = { 1, 2, 3, 4 };
    uniform.setValues(*renderer->gl(), four, 4);
    EXPECT_EQ(uniform.scratchBytes(), 16u);
    uniform.setValues(*renderer->gl(), four, 4);
    EXPECT_EQ(uniform.scratchBytes(), 16u);
    uniform.setValues(*renderer->gl(), four, 2);
    EXPECT_EQ(uniform.scratchBytes(), 8u);
    uniform.type = GL_FLOAT_MAT2;
    uniform.setValues(*renderer->gl(), four, 4);
    EXPECT_EQ(uniform.scratchBytes(), 8u) << "a type that sets nothing converts nothing";
}

// A custom filter's uniforms come from its slots: [1, 0.5, 2, 1, 2] gives
// uA = 0.5 (slot {1, 1}) and uB = (1, 2) (slot {3, 2}), drawn into a colour.
TEST_F(ProgramCacheTest, CustomFilterDrawsWithItsSlotValues)
{
    LogCapture capture;
    FilterRecord& filter = FilterTable::create(nullptr);
    filter.setFilterType(4);
    const std::string vertex = builtinProgramTable[TextureProgram].vertexSource;
    filter.setFilterData(vertex,
        "precision mediump float;\nuniform float uA;\nuniform vec2 uB;\nuniform float uUnnamed;\n"
        "void main(void) {\ngl_FragColor = vec4(uA, uB.x / 2.0, uB.y / 2.0, 1.0) + vec4(uUnnamed);\n}\n",
        "uA uB ");
    filter.setUniformValues(std::vector<double> { 1, 0.5, 2, 1, 2 });
    ASSERT_EQ(filter.uniformSlots().size(), 2u);
    EXPECT_EQ(filter.uniformSlots()[0].offset, 1);
    EXPECT_EQ(filter.uniformSlots()[0].count, 1);
    EXPECT_EQ(filter.uniformSlots()[1].offset, 3);
    EXPECT_EQ(filter.uniformSlots()[1].count, 2);
    const uint32_t white = addImage({ 255, 255, 255, 255 }, 1, 1);
    frame([&] {
        renderer->pushQuad(false, 0, 0, 1, 1, 0, 0, 10, 10, 1, 1);
        renderer->commands().writeDrawBitmapFiltered(white, 2, filter.id(), 0);
    });
    ASSERT_TRUE(filter.program()) << "the filter keeps its program";
    const Pixel got = RendererFixture::at(readBack(100, 80), 100, 5, 5);
    const Pixel expected { 128, 128, 255, 255 };
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], expected[c], 1);
    EXPECT_NE(capture.text().find("filter custom: uniform not defined: uUnnamed"), std::string::npos);
    FilterTable::deleteFilter(filter.id());
}

// An array uniform, which the GL reports as "uW[0]", takes the values the
// filter names "uW" for: uW = (0.25, 0.75) draws (64, 191, 0).
TEST_F(ProgramCacheTest, CustomFilterSetsAnArrayUniformByItsName)
{
    LogCapture capture;
    FilterRecord& filter = FilterTable::create(nullptr);
    filter.setFilterType(4);
    filter.setFilterData(builtinProgramTable[TextureProgram].vertexSource,
        "precision mediump float;\nuniform float uW[2];\n"
        "void main(void) {\ngl_FragColor = vec4(uW[0], uW[1], 0.0, 1.0);\n}\n",
        "uW ");
    filter.setUniformValues(std::vector<double> { 2, 0.25, 0.75 });
    const uint32_t white = addImage({ 255, 255, 255, 255 }, 1, 1);
    frame([&] {
        renderer->pushQuad(false, 0, 0, 1, 1, 0, 0, 10, 10, 1, 1);
        renderer->commands().writeDrawBitmapFiltered(white, 2, filter.id(), 0);
    });
    const Pixel got = RendererFixture::at(readBack(100, 80), 100, 5, 5);
    const Pixel expected { 64, 191, 0, 255 };
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], expected[c], 1);
    EXPECT_EQ(capture.text().find("uniform not defined"), std::string::npos) << capture.text();
    FilterTable::deleteFilter(filter.id());
}

} // namespace
