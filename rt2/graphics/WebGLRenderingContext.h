// WebGLRenderingContext: the native WebGL 1.0 context, a thin layer over
// OpenGL ES 2.0.
//
// Every operation makes the context's GL context current (attaching one on the
// first call), runs its checks, issues the GL call and records the state it
// changed in the GL context's GLStateCache. A failed check is logged as
// "WebGL.%s: Error(%s): %s" and the GL call is skipped; it is not recorded, so
// getError reports only what GL raised. Draws and vertex pointers are checked
// against the sizes of the bound buffers (and the indices of the bound element
// array) first, so GL never reads past a buffer or from client memory.
//
// The context draws on the screen context when it is free, else on an
// offscreen child of it whose colour attachment is the backing texture.
// Rectangles in canvas pixels are mapped to screen pixels with the
// ScreenMetrics scale and offset while the screen's default framebuffer is
// bound. Script bindings convert their arguments and call one operation here.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptValue.h"
#include "rt2/bindings/TypedArrayView.h"
#include "rt2/graphics/GLObjectHome.h"
#include "rt2/graphics/UnpackedPixels.h"
#include "rt2/graphics/WebGLExtensionRegistry.h"
#include "rt2/graphics/WebGLRenderingContextBase.h"
#include "rt2/graphics/WebGLShader.h"
#include "rt2/graphics/WebGLTexture.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

class GLBatchContextEntry;
class Image;

struct WebGLShaderPrecisionFormat {
    GLint rangeMin { 0 };
    GLint rangeMax { 0 };
    GLint precision { 0 };
};

class WebGLRenderingContext final : public WebGLRenderingContextBase {
public:
    // Largest data store bufferData accepts, in bytes.
    static constexpr uint64_t maxBufferSize = uint64_t(1) << 30;

    // A context for `canvas` (may be null) with the attribute mask of
    // GLContext::Attribute. A context without a canvas, or on the main canvas,
    // attaches its GL context at once; any other waits for its first call.
    // The first viewport and scissor box are the canvas's size when the GL
    // context is attached (the screen's for a context without a canvas).
    static ObjectRef<WebGLRenderingContext> create(
        const RenderingRuntime& runtime, RenderingCanvas* canvas, uint32_t attributes);
    // Deletes an own offscreen GL context; lets the screen context go.
    ~WebGLRenderingContext() override;

    void createScriptObject(JSContextRef ctx) override;

    // The drawing buffer's new size. On the screen the viewport and scissor
    // box stay as they were; offscreen, GL's viewport becomes the new size.
    void resize(uint32_t width, uint32_t height) override;
    void makeCurrent() override;
    void attachGLContext(GLContext* context) override;
    // Through the canvas when there is one, which resizes this context.
    void setCanvasWidth(uint32_t width);
    void setCanvasHeight(uint32_t height);
    // Shows this context on the screen: draws on the screen context when it
    // is free, else has the screen blit the backing texture at present time.
    void drawToDrawingBuffer();
    // Called by the frame loop once per frame while this is the main canvas's
    // context: one that draws in a GL context of its own (another context had
    // the screen when it started, as an engine's WebGL probe does) takes the
    // screen and hands it its backing texture, so that every frame is shown
    // and not only the one in which the canvas joined the document. A context
    // that draws on the screen itself does nothing here.
    void presentOffscreenFrame();

    GLContext* glContext() const { return m_glContext; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    WebGLTexture* backingTexture() const { return m_backingTexture.get(); }
    uint32_t getContextAttributes() const { return m_attributes; }
    bool isContextLost() const { return false; }
    // The GL batch stream's entry for this context, which the context owns
    // and destroys with itself; null until a batch registers the context.
    GLBatchContextEntry* batchEntry() const { return m_batchEntry.get(); }
    // Replaces (and destroys) the entry the context had.
    void setBatchEntry(std::unique_ptr<GLBatchContextEntry> entry);

    // State.
    void activeTexture(GLenum texture);
    void blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    void blendEquation(GLenum mode);
    void blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha);
    void blendFunc(GLenum sfactor, GLenum dfactor);
    void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
    void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    void clearDepth(GLfloat depth);
    void clearStencil(GLint stencil);
    void colorMask(bool red, bool green, bool blue, bool alpha);
    void cullFace(GLenum mode);
    void depthFunc(GLenum func);
    void depthMask(bool flag);
    void depthRange(GLfloat zNear, GLfloat zFar);
    void enable(GLenum cap);
    void disable(GLenum cap);
    void enableVertexAttribArray(GLuint index);
    void disableVertexAttribArray(GLuint index);
    void frontFace(GLenum mode);
    void hint(GLenum target, GLenum mode);
    void lineWidth(GLfloat width);
    void polygonOffset(GLfloat factor, GLfloat units);
    void sampleCoverage(GLfloat value, bool invert);
    void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void stencilFunc(GLenum func, GLint ref, GLuint mask);
    void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
    void stencilMask(GLuint mask);
    void stencilMaskSeparate(GLenum face, GLuint mask);
    void stencilOp(GLenum fail, GLenum zfail, GLenum zpass);
    void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass);
    void finish();
    void flush();
    bool isEnabled(GLenum cap);

    // Objects, each with one reference for the caller, made on this context.
    ObjectRef<WebGLBuffer> createBuffer();
    ObjectRef<WebGLFramebuffer> createFramebuffer();
    ObjectRef<WebGLRenderbuffer> createRenderbuffer();
    ObjectRef<WebGLProgram> createProgram();
    ObjectRef<WebGLShader> createShader(GLenum type);
    ObjectRef<WebGLTexture> createTexture();

    void bindBuffer(GLenum target, WebGLBuffer* buffer);
    void bindFramebuffer(GLenum target, WebGLFramebuffer* framebuffer);
    void bindRenderbuffer(GLenum target, WebGLRenderbuffer* renderbuffer);
    void bindTexture(GLenum target, WebGLTexture* texture);
    void useProgram(WebGLProgram* program);
    void deleteBuffer(WebGLBuffer* buffer);
    void deleteFramebuffer(WebGLFramebuffer* framebuffer);
    void deleteProgram(WebGLProgram* program);
    void deleteRenderbuffer(WebGLRenderbuffer* renderbuffer);
    void deleteShader(WebGLShader* shader);
    void deleteTexture(WebGLTexture* texture);
    bool isBuffer(WebGLBuffer* buffer);
    bool isFramebuffer(WebGLFramebuffer* framebuffer);
    bool isProgram(WebGLProgram* program);
    bool isRenderbuffer(WebGLRenderbuffer* renderbuffer);
    bool isShader(WebGLShader* shader);
    bool isTexture(WebGLTexture* texture);
    void framebufferRenderbuffer(
        GLenum target, GLenum attachment, GLenum renderbuffertarget, WebGLRenderbuffer* renderbuffer);
    // The same for a raw renderbuffer name (display-list renderer).
    void attachRenderbufferToBoundFramebuffer(
        GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer);
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, WebGLTexture* texture, GLint level);
    void renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height);
    GLenum checkFramebufferStatus(GLenum target);
    GLint getRenderbufferParameter(GLenum target, GLenum pname);
    GLint getBufferParameter(GLenum target, GLenum pname);

    // Shaders and programs.
    void shaderSource(WebGLShader* shader, std::string_view source);
    void compileShader(WebGLShader* shader);
    void linkProgram(WebGLProgram* program);
    void validateProgram(WebGLProgram* program);
    void attachShader(WebGLProgram* program, WebGLShader* shader);
    void detachShader(WebGLProgram* program, WebGLShader* shader);
    GLint getProgramParameter(WebGLProgram* program, GLenum pname);
    GLint getShaderParameter(WebGLShader* shader, GLenum pname);
    std::string getProgramInfoLog(WebGLProgram* program);
    std::string getShaderInfoLog(WebGLShader* shader);
    // Sources are not kept: always the empty text.
    std::string getShaderSource(WebGLShader* shader);
    void bindAttribLocation(WebGLProgram* program, GLuint index, const std::string& name);
    GLint getAttribLocation(WebGLProgram* program, const std::string& name);
    // Null for no such uniform, else the GL location + 1 (what scripts hold).
    ScriptValue getUniformLocation(WebGLProgram* program, const std::string& name);
    // The plain GL location (-1 for none) for native callers.
    GLint uniformLocationOf(WebGLProgram* program, const std::string& name);
    // Name "", size 0 and type 0 when there is no such attribute or uniform.
    GLActiveInfo getActiveAttrib(WebGLProgram* program, GLuint index);
    GLActiveInfo getActiveUniform(WebGLProgram* program, GLuint index);
    WebGLShaderPrecisionFormat getShaderPrecisionFormat(GLenum shadertype, GLenum precisiontype);

    // Uniforms at GL locations; the vector forms take `count` elements.
    void uniform1f(GLint location, GLfloat x);
    void uniform2f(GLint location, GLfloat x, GLfloat y);
    void uniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z);
    void uniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
    void uniform1i(GLint location, GLint x);
    void uniform2i(GLint location, GLint x, GLint y);
    void uniform3i(GLint location, GLint x, GLint y, GLint z);
    void uniform4i(GLint location, GLint x, GLint y, GLint z, GLint w);
    void uniform1fv(GLint location, const GLfloat* values, size_t count);
    void uniform2fv(GLint location, const GLfloat* values, size_t count);
    void uniform3fv(GLint location, const GLfloat* values, size_t count);
    void uniform4fv(GLint location, const GLfloat* values, size_t count);
    void uniform1iv(GLint location, const GLint* values, size_t count);
    void uniform2iv(GLint location, const GLint* values, size_t count);
    void uniform3iv(GLint location, const GLint* values, size_t count);
    void uniform4iv(GLint location, const GLint* values, size_t count);
    void uniformMatrix2fv(GLint location, bool transpose, const GLfloat* values, size_t count);
    void uniformMatrix3fv(GLint location, bool transpose, const GLfloat* values, size_t count);
    void uniformMatrix4fv(GLint location, bool transpose, const GLfloat* values, size_t count);
    void vertexAttrib1f(GLuint index, GLfloat x);
    void vertexAttrib2f(GLuint index, GLfloat x, GLfloat y);
    void vertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z);
    void vertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
    void vertexAttrib1fv(GLuint index, const GLfloat* values, size_t count);
    void vertexAttrib2fv(GLuint index, const GLfloat* values, size_t count);
    void vertexAttrib3fv(GLuint index, const GLfloat* values, size_t count);
    void vertexAttrib4fv(GLuint index, const GLfloat* values, size_t count);
    // `offset` is a byte offset into the bound ARRAY_BUFFER, which must exist.
    void vertexAttribPointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, int64_t offset);
    int64_t getVertexAttribOffset(GLuint index, GLenum pname);

    // Buffers and drawing.
    // `sizeOrData`: a number (a store of that many bytes) or typed data.
    void bufferData(GLenum target, const ScriptValue& sizeOrData, GLenum usage);
    // glBufferData as given, for the display-list renderer; the size is still recorded.
    void bufferDataUnchecked(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void bufferSubData(GLenum target, int64_t offset, const void* data, size_t length);
    void drawArrays(GLenum mode, GLint first, GLsizei count);
    void drawElements(GLenum mode, GLsizei count, GLenum type, int64_t offset);
    void clear(GLbitfield mask);

    // Queries.
    GLenum getError();
    // The value of `pname` as a script sees it; undefined for names not answered.
    ScriptValue getParameter(GLenum pname);

    // Extensions. The registry is probed on first use and kept for the
    // context's life.
    WebGLExtensionRegistry& extensionRegistry();
    std::vector<std::string> getSupportedExtensions();
    // A new extension object (an object value) for a supported name, else
    // null with a warning.
    ScriptValue getExtension(const std::string& name);

    // glTexImage2D as given (the backing texture and native callers); warns
    // when the size exceeds the device's limit and uploads anyway.
    void texImage2DUnchecked(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
        GLint border, GLenum format, GLenum type, const void* pixels);

    // Pixel storage: the pack and unpack alignments (1, 2, 4 or 8; others are
    // ignored) and the WebGL unpack flags.
    void pixelStorei(GLenum pname, GLint param);

    // Textures from typed arrays: `pixels` (null: none, GL allocates the
    // level) holds `byteLength` bytes, checked against the size, format, type
    // and unpack alignment before GL reads them.
    void texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
        GLenum format, GLenum type, const void* pixels, size_t byteLength);
    void texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
        GLenum format, GLenum type, const void* pixels, size_t byteLength);
    // Textures from images (null, or not loaded: a 1 x 1 image of zeros for
    // texImage2D). The image is decoded again from its source at every upload.
    void texImage2DImage(GLenum target, GLint level, GLint internalformat, GLenum format, GLenum type, Image* image);
    void texSubImage2DImage(
        GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format, GLenum type, Image* image);
    // Textures from canvases: a canvas with a rendering context copies its
    // surface through that context; one without makes an empty level of its size.
    void texImage2D_canvas(
        GLenum target, GLint level, GLint internalformat, GLenum format, GLenum type, RenderingCanvas* canvas);
    void texSubImage2D_canvas(
        GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format, GLenum type, RenderingCanvas* canvas);
    // Compressed images in a format of an extension the script enabled with
    // getExtension; `length` must be the format's size for the rectangle.
    void compressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,
        GLint border, const void* data, size_t length);
    void compressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
        GLsizei height, GLenum format, const void* data, size_t length);
    // Copies from the bound framebuffer; the rectangle is in canvas pixels.
    void copyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
        GLsizei height, GLint border);
    void copyTexSubImage2D(
        GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height);
    void texParameterf(GLenum target, GLenum pname, GLfloat param);
    void texParameteri(GLenum target, GLenum pname, GLint param);
    // The filter and wrap parameters; -1 for any other name.
    GLint getTexParameter(GLenum target, GLenum pname);
    void generateMipmap(GLenum target);

    // Read-back into a script's typed array of `kind` holding `byteLength`
    // bytes, which must hold the rectangle with the pack alignment's padding.
    void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* destination,
        size_t byteLength, TypedArrayViewType kind);
    // The same for native callers, whose elements are `elementSize` bytes.
    void readPixelsInto(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* destination,
        size_t byteLength, uint32_t elementSize);
    // Writes the rectangle (canvas pixels), resized to the destination size,
    // to a new temporary PNG or JPEG file; its script path, whether or not
    // the file could be written.
    std::string toTempFilePathSync(GLint x, GLint y, GLsizei width, GLsizei height, GLsizei destinationWidth,
        GLsizei destinationHeight, bool asJpeg, float quality);

    std::string toDataURL() override;
    void copyToTexture(GLuint texture, GLenum target, GLint level, GLenum internalformat) override;
    void copyToSubTexture(GLuint texture, GLenum target, GLint level, GLint xoffset, GLint yoffset) override;
    ObjectRef<WebGLTexture> createTextureObject() override;

private:
    WebGLRenderingContext(const RenderingRuntime& runtime, RenderingCanvas* canvas, uint32_t attributes);
    // glReadPixels of the checked rectangle into `destination` (`byteLength`
    // bytes), with what lies outside the framebuffer read as zero.
    void readClippedPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
        void* destination, uint32_t bytesPerPixel, uint32_t alignment, uint64_t byteLength);

    // What vertexAttribPointer set for one attribute, as draws check it.
    struct VertexAttrib {
        ObjectRef<WebGLBuffer> buffer;
        GLint size { 4 };
        GLenum type { GL_FLOAT };
        GLsizei stride { 0 };
        uint64_t offset { 0 };
        // How many vertices a buffer of `servedBytes` bytes serves: asked at
        // every draw, and the buffer's size seldom changes.
        mutable uint64_t servedBytes { std::numeric_limits<uint64_t>::max() };
        mutable uint64_t served { 0 };
    };

    void initGLState();
    // Gives an offscreen GL context the backing texture and the recorded size.
    void attachOffscreenBuffers();
    bool anotherCanvasIsShown() const;
    // Records the size, each side cut to the GL context's largest texture
    // with a warning. REQUIRES: a GL context.
    void recordLimitedSize(uint32_t width, uint32_t height);
    // Gives the backing texture and the offscreen buffers the recorded size.
    void applyOffscreenSize();
    void allocateBackingTexture();
    void releaseGLContext();
    bool isOnScreen() const;
    GLBox toTarget(GLBox box) const;
    void markFrame();

    // The single reporter of validation failures.
    void validationError(const char* operation, GLenum error, const char* message) const;
    // Checks; each reports its failure and returns false (or null).
    bool validateBlendFactor(const char* operation, GLenum factor) const;
    bool validateStencilFunc(const char* operation, GLenum func) const;
    bool validateStencilOp(const char* operation, GLenum op) const;
    bool validateFace(const char* operation, GLenum face) const;
    bool validateSize(const char* operation, GLsizei width, GLsizei height) const;
    bool validateDrawMode(const char* operation, GLenum mode) const;
    // Typed-array pixels of an upload: a known format and type, and a length
    // that holds the rectangle with the unpack alignment's padding.
    bool validateTexPixels(const char* operation, GLsizei width, GLsizei height, GLenum format, GLenum type,
        size_t byteLength, uint32_t& bytesPerPixel) const;
    // Typed-array pixels checked as above and unpacked as the pixel store
    // says; none (logged) when they are refused or cannot be unpacked.
    std::optional<UnpackedPixels> unpackTexPixels(const char* operation, GLsizei width, GLsizei height, GLenum format,
        GLenum type, const void* pixels, size_t byteLength);
    // The type an image upload decodes to matches its format.
    bool validateImageType(const char* operation, GLenum format, GLenum type) const;
    // A compressed format of an enabled extension, and data of its size.
    bool validateCompressedData(
        const char* operation, GLenum format, GLsizei width, GLsizei height, size_t length) const;
    // The bound texture's name for `target` on the active unit; 0 (reported)
    // when none is bound, so GL never writes into the default texture.
    GLuint validateBoundTexture(const char* operation, GLenum target) const;
    // Upload paths other than an image file: the texture bound to `target`
    // can no longer be restored from a file.
    void forgetTextureSource(GLenum target);
    // Copies the surface into `texture` through the CPU (screen context) or
    // the GPU (offscreen), at (xoffset, yoffset) when `sub`.
    void copySurfaceToTexture(
        GLuint texture, GLenum target, GLint level, GLenum internalformat, bool sub, GLint xoffset, GLint yoffset);
    // The buffer bound to `target`, bound in GL too; null (reported) for
    // another target or when none (or a deleted one) is bound.
    WebGLBuffer* validateBufferTarget(const char* operation, GLenum target);
    // Every enabled attribute array has a live buffer.
    bool validateVertexAttribs(const char* operation);
    // How many vertices every enabled array the bound program reads can serve.
    // REQUIRES: a bound program.
    uint64_t vertexLimit() const;
    // Makes the bound program GL's current one, for a uniform call.
    void prepareUniform();
    // The bound program, current in GL too; false when none can draw.
    bool validateProgram(const char* operation);

    std::unique_ptr<GLContext> m_ownGLContext;
    GLContext* m_glContext { nullptr };
    std::shared_ptr<GLObjectHome> m_objectHome;
    uint32_t m_attributes;
    GLuint m_defaultFramebuffer { 0 };
    bool m_unpackFlipY { false };
    bool m_hasElementIndexUint { false };
    uint32_t m_width { 1 };
    uint32_t m_height { 1 };
    // The canvas's size when the context was made, which a GL context that
    // attaches later takes its first boxes from.
    uint32_t m_madeWidth { 1 };
    uint32_t m_madeHeight { 1 };
    ObjectRef<WebGLTexture> m_backingTexture;
    std::vector<VertexAttrib> m_vertexAttribs;
    std::unique_ptr<WebGLExtensionRegistry> m_extensionRegistry;
    // Ids of the extensions getExtension handed out; their formats are accepted.
    std::set<int32_t> m_enabledExtensions;
    std::unique_ptr<GLBatchContextEntry> m_batchEntry;
};

} // namespace vorel
