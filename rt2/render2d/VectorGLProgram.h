// VectorGLProgram: the one GL program of the vector backend. Its vertex shader
// maps canvas pixels to clip space (canvas row 0 to framebuffer row 0); its
// fragment shader draws eight paint types chosen per draw by FragUniforms.
// Attribute 0 is the position, 1 the texture coordinate, and 2 an alpha per
// vertex that only image quads supply.
#pragma once

#include "platform/eagl/GLHandle.h"

#include <GLES2/gl2.h>

namespace vorel {

class VectorGLProgram {
public:
    static constexpr GLuint alphaAttribute = 2;

    // Compiles and links; false (with the shader or link log at ERROR) on failure.
    // REQUIRES: the 2D GL context is current.
    bool create(bool edgeAntiAlias);

    GLuint name() const { return m_program.get(); }
    GLint viewSizeLocation() const { return m_viewSize; }
    GLint textureLocation() const { return m_texture; }
    GLint fragLocation() const { return m_frag; }
    GLint flipYLocation() const { return m_flipY; }

private:
    GLProgram m_program;
    GLShader m_fragmentShader;
    GLShader m_vertexShader;
    GLint m_viewSize { -1 };
    GLint m_texture { -1 };
    GLint m_frag { -1 };
    GLint m_flipY { -1 };
};

} // namespace vorel
