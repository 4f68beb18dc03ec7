/*
 * Compiles shader sources and links two shaders into a program on the current GL context,
 * returning either an owning handle or an error. Both builders create the object, check its name,
 * feed it, build it and then query its status, because GL reports a failed build only there and in
 * the log. The handle stays local until success, so each early return deletes the unfinished
 * object.
 */
#include "platform/eagl/GLProgramBuild.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vorel {

namespace {

using GetObjectiv = void (*)(GLuint, GLenum, GLint*);
using GetInfoLog = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// The reported length counts the terminating null and the written count does not: for the log
// "abc" the length is 4, 3 characters are written and the string is cut to 3.
std::string infoLog(GLuint object, GetObjectiv getiv, GetInfoLog getLog)
{
    GLint length = 0;
    getiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};
    std::string text(size_t(length), '\0');
    GLsizei written = 0;
    getLog(object, length, &written, text.data());
    text.resize(size_t(std::clamp<GLsizei>(written, 0, length)));
    return text;
}

} // namespace

std::string glShaderInfoLog(GLuint shader)
{
    return infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string glProgramInfoLog(GLuint program)
{
    return infoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

Result<GLShader> compileGLShader(GLenum type, std::span<const std::string_view> pieces)
{
    GLShader shader(glCreateShader(type));
    if (!shader)
        return Status::failedPrecondition("glCreateShader made no shader");
    std::vector<const GLchar*> texts;
    std::vector<GLint> lengths;
    for (std::string_view piece : pieces) {
        texts.push_back(piece.data());
        lengths.push_back(GLint(piece.size()));
    }
    // Lengths go along with the pointers because a string_view need not end in a null.
    glShaderSource(shader.get(), GLsizei(texts.size()), texts.data(), lengths.data());
    glCompileShader(shader.get());
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        return Status::invalidArgument(glShaderInfoLog(shader.get()));
    return shader;
}

Result<GLProgram> linkGLProgram(
    const GLShader& vertex, const GLShader& fragment, std::span<const GLAttributeBinding> attributes)
{
    GLProgram program(glCreateProgram());
    if (!program)
        return Status::failedPrecondition("glCreateProgram made no program");
    glAttachShader(program.get(), vertex.get());
    glAttachShader(program.get(), fragment.get());
    // A location binding takes effect at the next link, so these come before glLinkProgram.
    for (const GLAttributeBinding& attribute : attributes)
        glBindAttribLocation(program.get(), attribute.index, attribute.name);
    glLinkProgram(program.get());
    GLint linked = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        return Status::invalidArgument(glProgramInfoLog(program.get()));
    return program;
}

} // namespace vorel
