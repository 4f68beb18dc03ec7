// compileGLShader and linkGLProgram: the one way the runtime's own GL code
// (its blitters, compositors and 2D programs) turns shader sources into a
// program, with the driver's info log as the error. Scripts' WebGL shaders
// go through the WebGL context instead, which keeps its own status and logs.
//
// REQUIRES: a GL context is current.
#pragma once

#include "platform/eagl/GLHandle.h"
#include "rt2/base/Status.h"

#include <span>
#include <string>
#include <string_view>

namespace vorel {

// The driver's info log of a shader or program, empty when it has none.
std::string glShaderInfoLog(GLuint shader);
std::string glProgramInfoLog(GLuint program);

// An attribute location bound before linking.
struct GLAttributeBinding {
    GLuint index;
    const char* name;
};

// A compiled shader of `type` from `pieces`, joined in order (a shared
// header, defines, a body). Fails with FailedPrecondition when GL makes no
// shader object, and with InvalidArgument carrying the info log when the
// sources do not compile.
Result<GLShader> compileGLShader(GLenum type, std::span<const std::string_view> pieces);
inline Result<GLShader> compileGLShader(GLenum type, std::string_view source)
{
    return compileGLShader(type, std::span<const std::string_view>(&source, 1));
}

// A program linked from two compiled shaders, with `attributes` bound first.
// The shaders stay the caller's; they are left attached. Fails with
// FailedPrecondition when GL makes no program object, and with
// InvalidArgument carrying the info log when it does not link.
Result<GLProgram> linkGLProgram(
    const GLShader& vertex, const GLShader& fragment, std::span<const GLAttributeBinding> attributes = {});

} // namespace vorel
