// ShaderProgram: a GL program of the runtime's own (not a script's): a vertex
// and a fragment shader compiled from source and linked. The drawing buffer's
// program and the start-up logo's are built with it.
#pragma once

#include "platform/eagl/GLHandle.h"

#include <string_view>

namespace vorel {

struct ShaderProgram {
    // Compiles both shaders and links them. False, with an error logged as
    // "<owner> create GL_VERTEX_SHADER failed" (GL_FRAGMENT_SHADER, "create
    // program", "linkProgram"), at the first step that fails; the names made
    // so far stay. REQUIRES: a GL context is current.
    bool build(const char* owner, std::string_view vertexSource, std::string_view fragmentSource);
    // Deletes the program and its shaders.
    void reset();
    // Whether any of the three names is held.
    bool holdsNames() const { return program || vertexShader || fragmentShader; }

    GLProgram program;
    GLShader vertexShader;
    GLShader fragmentShader;
};

} // namespace vorel
