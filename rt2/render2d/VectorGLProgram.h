// VectorGLProgram: a GL program of the vector backend. Its vertex shader maps
// canvas pixels to clip space (canvas row 0 to framebuffer row 0); its
// fragment shader draws one paint type (VectorProgramVariant), or, as the
// general program, any of the eight types chosen per draw by FragUniforms.
// Programs for draws with ellipse quads tell their fragments from those of
// fans and fringes by their coordinates (PathCache.h) and cover them by
// their distance to the ellipse, which takes the derivatives of
// OES_standard_derivatives.
// Attribute 0 is the position, 1 the texture coordinate, and 2 an alpha per
// vertex that only image quads supply.
//
// VectorGLPrograms: the backend's programs, one per variant, each built at
// its first use and chosen per draw from the draw's uniform block.
#pragma once

#include "platform/eagl/GLHandle.h"
#include "rt2/render2d/FragUniforms.h"

#include <GLES2/gl2.h>

#include <array>
#include <memory>

namespace vorel {

// What a program is specialised for. The specialised ones compute only what
// their type draws: the clip's mask only with `scissor`, the box gradient only
// when the paint is not `solid` (one colour), the stroke fade and its discard
// only for the types that stroke or fill paths, the ellipse coverage only
// with `ellipses`. The general program computes all of it for every fragment
// and branches on the type.
struct VectorProgramVariant {
    bool general { false };
    VectorShaderType type { VectorShaderType::FillGradient };
    bool scissor { false };
    bool solid { false };
    bool ellipses { false };

    // The variant that draws `block` with the same pixels as the general
    // program, for a draw with ellipse quads among its paths when `ellipses`.
    static VectorProgramVariant of(const FragUniforms& block, bool ellipses);
    // 0 for the general program, then one slot per type, scissor, solid and ellipses.
    int index() const;
    static constexpr int count = 1 + 8 * 2 * 2 * 2;
};

class VectorGLProgram {
public:
    static constexpr GLuint alphaAttribute = 2;

    // Compiles and links; false (with the shader or link log at ERROR) on failure.
    // REQUIRES: the 2D GL context is current.
    bool create(bool edgeAntiAlias, const VectorProgramVariant&);

    GLuint name() const { return m_program.get(); }
    GLint fragLocation() const { return m_frag; }
    // Sets the view size and flip uniforms where they differ from what this program has.
    void setView(const float viewSize[2], bool flipY);

private:
    GLProgram m_program;
    GLShader m_fragmentShader;
    GLShader m_vertexShader;
    GLint m_viewSize { -1 };
    GLint m_frag { -1 };
    GLint m_flipY { -1 };
    float m_setViewSize[2] { -1, -1 };
    int m_setFlipY { -1 };
};

class VectorGLPrograms {
public:
    // Builds the general program, which also stands in for a variant that
    // does not build. With `generalOnly`, every draw uses it. With
    // `ellipses`, draws may hold ellipse quads.
    // REQUIRES: `ellipses` only where OES_standard_derivatives is offered.
    bool create(bool edgeAntiAlias, bool generalOnly, bool ellipses);
    // The program for `block` in a draw with ellipse quads when `ellipses`,
    // built on first use. REQUIRES: create() succeeded.
    VectorGLProgram& programFor(const FragUniforms& block, bool ellipses);

private:
    bool m_edgeAntiAlias { false };
    bool m_generalOnly { false };
    bool m_ellipses { false };
    std::array<std::unique_ptr<VectorGLProgram>, VectorProgramVariant::count> m_programs;
    std::array<bool, VectorProgramVariant::count> m_failed {};
};

} // namespace vorel
