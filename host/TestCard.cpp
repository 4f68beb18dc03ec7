// The smallest real GL path: a vertex buffer, a two-stage program and one draw,
// so that a broken driver set-up shows up as a wrong screenshot, not as silence.
#include "host/TestCard.h"

#include "rt2/core/Log.h"
#include "rt2/graphics/GLStateCache.h"

#include <string>

namespace vorel {

namespace {

// Builds a small GL program once and then draws one flat-coloured quad with it on request. create
// compiles both shaders, links them, looks up the two inputs and uploads the corners; if a build
// step fails it logs and returns null. draw relies on those handles and locations, and sets the GL
// state it depends on through GLStateCache before it clears and draws.
constexpr const char* vertexShaderSource = R"(
attribute vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); }
)";

constexpr const char* fragmentShaderSource = R"(
precision mediump float;
uniform vec4 color;
void main() { gl_FragColor = color; }
)";

// The middle half of each side, as a triangle strip.
constexpr GLfloat quad[] = { -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f };

// Returns an empty handle after logging the compiler's message, which create tests for.
GLShader compileShader(GLenum type, const char* source)
{
    GLShader shader(glCreateShader(type));
    glShaderSource(shader.get(), 1, &source, nullptr);
    glCompileShader(shader.get());
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    // The string starts as all zeros, so c_str() ends where the driver's text does; a longer log
    // is cut to fit.
    std::string info(1024, '\0');
    glGetShaderInfoLog(shader.get(), GLsizei(info.size()), nullptr, info.data());
    log(LogLevel::Error, "TestCard: shader does not compile: %s", info.c_str());
    return {};
}

// Maps 0 to 255 onto 0 to 1, so 102 gives 0.4 and 153 gives 0.6.
float channel(uint8_t value)
{
    return value / 255.0f;
}

} // namespace

std::unique_ptr<TestCard> TestCard::create()
{
    GLShader vertexShader = compileShader(GL_VERTEX_SHADER, vertexShaderSource);
    GLShader fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentShaderSource);
    // Tested only after both compiles, so one run logs the errors of both shaders.
    if (!vertexShader || !fragmentShader)
        return nullptr;
    std::unique_ptr<TestCard> card(new TestCard);
    card->m_program = GLProgram(glCreateProgram());
    glAttachShader(card->m_program.get(), vertexShader.get());
    glAttachShader(card->m_program.get(), fragmentShader.get());
    glLinkProgram(card->m_program.get());
    GLint linked = GL_FALSE;
    glGetProgramiv(card->m_program.get(), GL_LINK_STATUS, &linked);
    if (!linked) {
        log(LogLevel::Error, "TestCard: program does not link");
        return nullptr;
    }
    // Locations are assigned by linking, so they can be asked for only now.
    card->m_positionLocation = glGetAttribLocation(card->m_program.get(), "position");
    card->m_colorLocation = glGetUniformLocation(card->m_program.get(), "color");
    card->m_vertices = GLBuffer::generate();
    GLStateCache::bindBuffer(GL_ARRAY_BUFFER, card->m_vertices.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    return card;
}

void TestCard::draw(int width, int height)
{
    // One pass: clear, then the quad with depth, stencil, scissor and blending off.
    GLStateCache::viewport(0, 0, width, height);
    GLStateCache::disable(GL_DEPTH_TEST);
    GLStateCache::disable(GL_STENCIL_TEST);
    // The scissor box and the colour mask limit glClear too, so both must be reset before it.
    GLStateCache::disable(GL_SCISSOR_TEST);
    GLStateCache::disable(GL_BLEND);
    GLStateCache::disable(GL_CULL_FACE);
    GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLStateCache::clearColor(channel(backgroundColor[0]), channel(backgroundColor[1]), channel(backgroundColor[2]),
        channel(backgroundColor[3]));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLStateCache::useProgram(m_program.get());
    // glUniform4f writes to the program in use, so useProgram has to come first.
    glUniform4f(
        m_colorLocation, channel(quadColor[0]), channel(quadColor[1]), channel(quadColor[2]), channel(quadColor[3]));
    GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_vertices.get());
    GLStateCache::enableVertexAttribArray(GLuint(m_positionLocation));
    // With a buffer bound, the null pointer means offset 0 in it, so the bind above must come
    // first. Stride 0 means tightly packed pairs of floats.
    GLStateCache::vertexAttribPointer(GLuint(m_positionLocation), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Four corners make two triangles. In an 800 x 600 viewport they cover x from 200 to 600 and y
    // from 150 to 450.
    GLStateCache::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GLStateCache::disableVertexAttribArray(GLuint(m_positionLocation));
}

} // namespace vorel
