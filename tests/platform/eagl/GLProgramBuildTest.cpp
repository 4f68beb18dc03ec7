// Shader compile-and-link on Mesa: sources in pieces, the driver's log as
// the error, attribute locations bound before the link.
#include "platform/eagl/GLProgramBuild.h"
#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/ScopedCurrentContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

using namespace vorel;

namespace {

// Both attributes feed the outputs and so stay active; glGetAttribLocation gives -1 for an
// inactive one.
constexpr const char* vertexSource = "attribute vec2 corner;\n"
                                     "attribute vec2 texel;\n"
                                     "varying vec2 uv;\n"
                                     "void main() { uv = texel; gl_Position = vec4(corner, 0.0, 1.0); }\n";
constexpr const char* fragmentSource = "precision mediump float;\n"
                                       "varying vec2 uv;\n"
                                       "void main() { gl_FragColor = vec4(uv, 0.0, 1.0); }\n";

// Keeps an OpenGL ES 2 context current for the whole of each test, as shaders and programs can
// only be made and deleted with one.
class GLProgramBuildTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
        ASSERT_TRUE(m_context) << "no OpenGL ES 2 context: is Mesa (libegl-mesa0, libgl1-mesa-dri) installed?";
        m_current = std::make_unique<ScopedCurrentContext>(m_context.get());
        ASSERT_TRUE(m_current->isCurrent());
    }
    // Ends the scope while its context still exists. GoogleTest also calls this after a failed
    // SetUp, when m_current may still be null, and the assignment then does nothing.
    void TearDown() override { m_current = nullptr; }

    std::unique_ptr<EAGLContext> m_context;
    // Declared after the context, so it is also destroyed before it.
    std::unique_ptr<ScopedCurrentContext> m_current;
};

} // namespace

TEST_F(GLProgramBuildTest, SourcesInPiecesCompileAsOne)
{
    // The struct must stay an aggregate: brace initialisation then keeps the arrays behind the
    // initializer lists alive as long as cases. The RED body appears with and without its define,
    // so the pass can only come from the earlier piece.
    struct {
        std::initializer_list<std::string_view> pieces;
        GLenum type;
        bool compiles;
    } cases[] = {
        { { vertexSource }, GL_VERTEX_SHADER, true },
        // A define in its own piece reaches the body after it.
        { { "#define RED 1.0\n", "precision mediump float;\n", "void main() { gl_FragColor = vec4(RED); }\n" },
            GL_FRAGMENT_SHADER, true },
        { { "precision mediump float;\n", "void main() { gl_FragColor = vec4(RED); }\n" }, GL_FRAGMENT_SHADER, false },
        { { "void main() { undeclared = 1; }\n" }, GL_VERTEX_SHADER, false },
        { { "" }, GL_VERTEX_SHADER, false },
    };
    for (const auto& c : cases) {
        // Reads the first piece, so each case needs at least one, even if it is empty.
        SCOPED_TRACE(*c.pieces.begin());
        const Result<GLShader> shader
            = compileGLShader(c.type, std::span<const std::string_view>(c.pieces.begin(), c.pieces.size()));
        // The status text is printed on a mismatch, so an unexpected compile error shows the
        // driver's message.
        ASSERT_EQ(c.compiles, shader.ok()) << shader.status().toString();
        if (c.compiles) {
            EXPECT_TRUE(*shader);
            // Zero is not a shader type, so a query that wrote nothing would fail the comparison.
            GLint type = 0;
            glGetShaderiv(shader->get(), GL_SHADER_TYPE, &type);
            EXPECT_EQ(GLint(c.type), type);
        } else {
            EXPECT_EQ(StatusCode::InvalidArgument, shader.status().code());
            EXPECT_FALSE(shader.status().message().empty()) << "the driver's log is the message";
        }
    }
}

// Attribute locations take effect at the next link, so linkGLProgram() has to bind them before it
// links.
TEST_F(GLProgramBuildTest, LinkBindsTheAttributesFirst)
{
    const Result<GLShader> vertex = compileGLShader(GL_VERTEX_SHADER, vertexSource);
    const Result<GLShader> fragment = compileGLShader(GL_FRAGMENT_SHADER, fragmentSource);
    ASSERT_TRUE(vertex.ok() && fragment.ok());
    // Swapped from the order the driver would choose by itself.
    const GLAttributeBinding attributes[] = { { 3, "corner" }, { 0, "texel" } };
    // A driver numbering the attributes in declared order would give corner 0 and texel 1, so 3
    // and 0 can only come from the bindings. OpenGL ES 2 guarantees at least 8 locations, so 3 is
    // in range.
    const Result<GLProgram> program = linkGLProgram(*vertex, *fragment, attributes);
    ASSERT_TRUE(program.ok()) << program.status().toString();
    EXPECT_EQ(3, glGetAttribLocation(program->get(), "corner"));
    EXPECT_EQ(0, glGetAttribLocation(program->get(), "texel"));
    GLint attached = 0;
    glGetProgramiv(program->get(), GL_ATTACHED_SHADERS, &attached);
    // Linking leaves both shaders attached to the program.
    EXPECT_EQ(2, attached);
}

TEST_F(GLProgramBuildTest, ALinkErrorCarriesTheLog)
{
    // The fragment shader reads a varying the vertex shader never writes.
    const Result<GLShader> vertex
        = compileGLShader(GL_VERTEX_SHADER, "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n");
    // The varying has to be used in main: one that is declared but unused would not stop the link.
    const Result<GLShader> fragment = compileGLShader(GL_FRAGMENT_SHADER,
        "precision mediump float;\nvarying vec2 missing;\nvoid main() { gl_FragColor = vec4(missing, 0.0, 1.0); }\n");
    // Each shader is valid alone, so the error can only appear when they are linked.
    ASSERT_TRUE(vertex.ok() && fragment.ok());
    const Result<GLProgram> program = linkGLProgram(*vertex, *fragment);
    ASSERT_FALSE(program.ok());
    EXPECT_EQ(StatusCode::InvalidArgument, program.status().code());
    EXPECT_FALSE(program.status().message().empty());
}
