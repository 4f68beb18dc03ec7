// GLStateCache: the record of the GL state the runtime set in one GLContext's
// platform context, and the operations through which every such change goes.
//
// Each GLContext owns one cache; the cache of the current GLContext is the
// current record. A recording operation issues its GL call and then writes the
// current record, so that the record always equals the state of the current
// platform context and code reads bindings from it instead of asking GL.
// Switching the current record issues no GL: each GLContext has its own
// platform context, whose state its own record mirrors.
//
// The module also keeps the process-wide draw-call counters: the running count
// and the last frame's count, which GLContext::present moves and zeroes.
//
// REQUIRES: main thread only; nothing is locked. The recording operations
// REQUIRE a current record (a GLContext made current).
#pragma once

#include "rt2/graphics/GLStateRecord.h"

#include <GLES2/gl2.h>
#include <string>

namespace vorel {

struct GLActiveInfo {
    std::string name;
    GLenum type { 0 };
    GLint size { 0 };
};

class GLStateCache {
public:
    // The initial record, with one texture unit entry per
    // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS (at least 1).
    // REQUIRES: the platform context of the owning GLContext is current.
    GLStateCache();
    // Stops being the current record when it is; drops every texture reference.
    ~GLStateCache();
    GLStateCache(const GLStateCache&) = delete;
    GLStateCache& operator=(const GLStateCache&) = delete;

    // Sizes the vertex-attribute table to GL_MAX_VERTEX_ATTRIBS.
    // REQUIRES: the owning platform context is current.
    void initVertexAttribs();
    // Makes this the current record; no GL is issued.
    void makeCurrent();
    // Drops the texture objects the record holds bound (their names stay in
    // the record). Dropping the last reference deletes a texture, which
    // switches contexts, so the owning GLContext calls this while it can still
    // be made current.
    void releaseTextureObjects();
    // The current record's cache, or null before any GLContext is current.
    static GLStateCache* current();

    const GLStateRecord& record() const { return m_record; }
    bool isEnabled(GLenum cap) const;

    // Recording operations: the GL call, then the current record.
    static void bindFramebuffer(GLenum target, GLuint framebuffer);
    static void bindRenderbuffer(GLenum target, GLuint renderbuffer);
    static void bindBuffer(GLenum target, GLuint buffer);
    static void deleteBuffer(GLuint buffer);
    static void useProgram(GLuint program);
    static void activeTexture(GLenum unit);
    static void bindTexture(GLenum target, GLuint texture);
    static void enable(GLenum cap);
    static void disable(GLenum cap);
    static void blendFunc(GLenum source, GLenum destination);
    static void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
    static void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    static void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
    static void cullFace(GLenum mode);
    static void frontFace(GLenum mode);
    static void pixelStorei(GLenum pname, GLint value);
    static void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    static void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    static void stencilFunc(GLenum func, GLint ref, GLuint mask);
    static void stencilMask(GLuint mask);
    static void stencilMaskSeparate(GLenum face, GLuint mask);
    static void stencilOp(GLenum fail, GLenum depthFail, GLenum depthPass);
    static void stencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum depthPass);
    static void enableVertexAttribArray(GLuint index);
    static void disableVertexAttribArray(GLuint index);
    static void vertexAttribPointer(
        GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer);
    // The draw, then the running draw-call counter + 1.
    static void drawArrays(GLenum mode, GLint first, GLsizei count);
    static void drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);

    // Record-only operations, for callers that issue the GL call themselves.
    // setEnabled ignores any cap but the nine recorded ones.
    static void setEnabled(GLenum cap, bool enabled);
    // On the active unit, for GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP,
    // GL_TEXTURE_3D and GL_TEXTURE_2D_ARRAY; other targets are ignored.
    static void recordTextureBinding(GLenum target, GLuint texture);
    // On the active unit: keeps a counted reference to `texture` (may be null)
    // in the target's object slot and its name (0 for null) in the name slot.
    static void bindTextureObject(GLenum target, GLTextureObject* texture);
    // Drops every unit's references to `texture`; the names stay.
    static void unbindTextureObject(GLTextureObject* texture);
    // glDeleteTextures of `name` on the current context, recording that every
    // unit that had it bound now has 0, as GL does; nothing for 0. Without
    // this a later texture that gets the recycled name would not be bound.
    static void deleteTexture(GLuint name);
    // GL_FRONT, GL_BACK or GL_FRONT_AND_BACK; other faces are ignored.
    static void recordStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
    static void recordStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum depthPass);

    // The texture name recorded for `unit` (an index, or GL_TEXTURE0 and up)
    // and `target` (the cube-map faces count as GL_TEXTURE_CUBE_MAP); 0 for
    // other targets and for units past the record's.
    static GLuint boundTexture(GLenum unit, GLenum target);
    // The object this record has bound to `target` (a cube-map face counts as
    // the cube map) on its active unit; null when none is, or when a raw bind
    // has since put another name there.
    GLTextureObject* boundTextureObject(GLenum target) const;
    // The name this record has bound to `target` on its active unit.
    GLuint boundTextureName(GLenum target) const;
    // GL_TEXTURE_CUBE_MAP for the six cube-map faces; any other value unchanged.
    static GLenum textureTargetOf(GLenum target);

    // String queries; false (out unchanged, or an empty name when GL filled
    // nothing) when there is no such attribute or uniform.
    static bool getActiveAttrib(GLuint program, GLuint index, GLActiveInfo& out);
    static bool getActiveUniform(GLuint program, GLuint index, GLActiveInfo& out);
    static std::string getProgramInfoLog(GLuint program);
    static std::string getShaderInfoLog(GLuint shader);

    // The process-wide draw-call counters.
    static uint32_t drawCallCount();
    static uint32_t lastFrameDrawCallCount();
    // Adds one draw to the running counter (for callers that draw themselves).
    static void countDrawCall();
    // The running count becomes the last frame's, and the running count 0.
    static void finishFrameDrawCalls();
    // Both counters 0 (a context starts its frames).
    static void resetDrawCallCounters();

private:
    static GLStateRecord& currentRecord();

    GLStateRecord m_record;
};

} // namespace vorel
