// The sampler uniform is never set: it reads texture unit 0, which the
// drawing buffer binds its texture to before every draw.
#include "rt2/graphics/DrawingBufferProgram.h"

#include "rt2/base/Log.h"
#include "rt2/graphics/DrawingBuffer.h"

namespace vorel {

namespace {

constexpr const char* vertexShaderSource = "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; "
                                           "void main() { gl_Position = a_position; v_coord = a_coord; }";
constexpr const char* fragmentShaderSource
    = "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; "
      "void main() { gl_FragColor = texture2D(texture, v_coord); }";

} // namespace

bool DrawingBufferProgram::init()
{
    vertexShader = DrawingBuffer::createShader(GL_VERTEX_SHADER, vertexShaderSource);
    if (!vertexShader) {
        log(LogLevel::Error, "DrawingBuffer create GL_VERTEX_SHADER failed");
        return false;
    }
    fragmentShader = DrawingBuffer::createShader(GL_FRAGMENT_SHADER, fragmentShaderSource);
    if (!fragmentShader) {
        log(LogLevel::Error, "DrawingBuffer create GL_FRAGMENT_SHADER failed");
        return false;
    }
    program = GLProgram(glCreateProgram());
    if (!program) {
        log(LogLevel::Error, "DrawingBuffer create program failed");
        return false;
    }
    glAttachShader(program.get(), vertexShader.get());
    glAttachShader(program.get(), fragmentShader.get());
    glLinkProgram(program.get());
    GLint linked = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        log(LogLevel::Error, "DrawingBuffer linkProgram failed");
        return false;
    }
    positionLocation = glGetAttribLocation(program.get(), "a_position");
    coordLocation = glGetAttribLocation(program.get(), "a_coord");
    return true;
}

} // namespace vorel
