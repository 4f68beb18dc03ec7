// The steps every program of the runtime's own takes, each failure reported
// in the words the drawing buffer and the logo have always logged.
#include "rt2/graphics/ShaderProgram.h"

#include "rt2/base/Log.h"
#include "rt2/graphics/DrawingBuffer.h"

namespace vorel {

bool ShaderProgram::build(const char* owner, std::string_view vertexSource, std::string_view fragmentSource)
{
    vertexShader = DrawingBuffer::createShader(GL_VERTEX_SHADER, vertexSource);
    if (!vertexShader) {
        log(LogLevel::Error, "%s create GL_VERTEX_SHADER failed", owner);
        return false;
    }
    fragmentShader = DrawingBuffer::createShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragmentShader) {
        log(LogLevel::Error, "%s create GL_FRAGMENT_SHADER failed", owner);
        return false;
    }
    program = GLProgram(glCreateProgram());
    if (!program) {
        log(LogLevel::Error, "%s create program failed", owner);
        return false;
    }
    glAttachShader(program.get(), vertexShader.get());
    glAttachShader(program.get(), fragmentShader.get());
    glLinkProgram(program.get());
    GLint linked = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        log(LogLevel::Error, "%s linkProgram failed", owner);
        return false;
    }
    return true;
}

void ShaderProgram::reset()
{
    program.reset();
    vertexShader.reset();
    fragmentShader.reset();
}

} // namespace vorel
