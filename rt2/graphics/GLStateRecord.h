// GLStateRecord: the GL state that the runtime set in one platform context, as
// GLStateCache keeps it. The initial values are OpenGL ES 2's, except that the
// scissor box and the viewport start with sizes of -1 (not set yet).
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/GLTextureObject.h"

#include <GLES2/gl2.h>
#include <array>
#include <cstdint>
#include <vector>

namespace vorel {

// The nine capabilities the record keeps, in the order of its flags.
enum class GLCapability : uint8_t {
    Blend,
    CullFace,
    DepthTest,
    Dither,
    PolygonOffsetFill,
    SampleAlphaToCoverage,
    SampleCoverage,
    ScissorTest,
    StencilTest,
};
constexpr size_t glCapabilityCount = 9;

// The four texture targets a unit records, in the order of its slots.
constexpr size_t glTextureTargetCount = 4;

struct GLStencilFaceState {
    GLenum func { GL_ALWAYS };
    GLint ref { 0 };
    GLuint valueMask { 0xFFFFFFFF };
    GLuint writeMask { 0xFFFFFFFF };
    GLenum fail { GL_KEEP };
    GLenum depthFail { GL_KEEP };
    GLenum depthPass { GL_KEEP };
};

struct GLVertexAttribState {
    bool enabled { false };
    GLint size { 4 };
    GLenum type { GL_FLOAT };
    bool normalized { false };
    GLsizei stride { 0 };
    const void* pointer { nullptr }; // an offset into the bound buffer, or a client pointer
    GLuint buffer { 0 }; // the array buffer bound when the pointer was set, which GL reads it from
};

struct GLTextureUnitState {
    std::array<GLuint, glTextureTargetCount> names {};
    std::array<ObjectRef<GLTextureObject>, glTextureTargetCount> objects;
};

struct GLStateRecord {
    uint32_t activeUnit { 0 };
    GLuint arrayBuffer { 0 };
    GLuint elementArrayBuffer { 0 };
    GLuint framebuffer { 0 };
    GLuint renderbuffer { 0 };
    GLuint program { 0 };
    std::array<bool, glCapabilityCount> enabled { false, false, false, true, false, false, false, false, false };
    GLenum blendSrcRGB { GL_ONE };
    GLenum blendSrcAlpha { GL_ONE };
    GLenum blendDstRGB { GL_ZERO };
    GLenum blendDstAlpha { GL_ZERO };
    GLStencilFaceState stencilFront;
    GLStencilFaceState stencilBack;
    std::array<GLfloat, 4> clearColor { 0, 0, 0, 0 };
    std::array<bool, 4> colorMask { true, true, true, true };
    std::array<GLint, 4> scissorBox { 0, 0, -1, -1 };
    std::array<GLint, 4> viewport { 0, 0, -1, -1 };
    std::vector<GLVertexAttribState> vertexAttribs; // GL_MAX_VERTEX_ATTRIBS entries once sized
    GLenum cullFaceMode { GL_BACK };
    GLenum frontFace { GL_CCW };
    GLint packAlignment { 4 };
    GLint unpackAlignment { 4 };
    std::vector<GLTextureUnitState> units; // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS entries, at least 1
};

} // namespace vorel
