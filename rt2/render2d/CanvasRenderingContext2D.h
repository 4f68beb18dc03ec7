// CanvasRenderingContext2D: the native 2D canvas context, kind 0 of the
// rendering contexts, behind the script class of the same name. It draws with
// the vector renderer into its own CanvasRenderTarget on the runtime's shared
// 2D GL context, and measures and rasterises text with its CanvasFont.
//
// The context is lazy. Operations that change only the drawing state record it
// here; the first operation that draws opens a renderer frame (beginFrame), and
// what was drawn reaches the target only at a flush: presenting, reading
// pixels, copying into a texture, resizing. The context keeps the whole
// drawing state (transform, alpha, composite, fill and stroke styles, line
// width and cap) and its save stack itself, and gives it to the renderer at
// every beginFrame, so a style set once holds across flushes.
//
// Three kinds of caller: the script binding (registerCanvas2DBindings), the GL
// batch stream's 2D commands (through Canvas2DContextBase), and the
// display-list renderer, which owns a context without a canvas element:
//
//   auto context = CanvasRenderingContext2D::create(nativeContext, 256, 128);
//   context->fillRect(0, 0, 10, 10);
//   ObjectRef<WebGLTexture> texture = context->takeTexture(nullptr);
//
// REQUIRES: main thread only. Every operation makes the target's GL context
// current itself; the caller's current GL context is not restored.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/Canvas2DContextBase.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/Shared2dContext.h"
#include "rt2/graphics/WebGLTexture.h"
#include "rt2/render2d/CanvasFont.h"
#include "rt2/render2d/CanvasRenderTarget.h"
#include "rt2/render2d/ImageCmd.h"
#include "rt2/render2d/VectorRenderer.h"
#include "rt2/render2d/VectorTransform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

class NativeContext;

class CanvasRenderingContext2D final : public Canvas2DContextBase {
public:
    // A context for `canvas` (null: no element; the target stays 300 x 150
    // until resized) drawing on `shared`. When the canvas is the main canvas,
    // the context will hand its texture to `runtime`'s screen context.
    static ObjectRef<CanvasRenderingContext2D> create(
        const RenderingRuntime& runtime, Shared2dContext& shared, RenderingCanvas* canvas);
    // A context without a canvas element, `width` x `height`, on `runtime`'s
    // shared 2D context (made on first use); null when the runtime has no GL.
    static ObjectRef<CanvasRenderingContext2D> create(NativeContext& runtime, uint32_t width, uint32_t height);
    // Drops the texture copy, the font and the renderer, the batch entry and
    // then the target, with the GL context current.
    ~CanvasRenderingContext2D() override;

    void createScriptObject(JSContextRef ctx) override;

    // Surface (RenderingContextBase).
    void resize(uint32_t width, uint32_t height) override;
    void makeCurrent() override;
    std::string toDataURL() override;
    void copyToTexture(GLuint texture, GLenum target, GLint level, GLenum internalformat) override;
    void copyToSubTexture(GLuint texture, GLenum target, GLint level, GLint xoffset, GLint yoffset) override;
    ObjectRef<WebGLTexture> createTextureObject() override;
    void setWidth(uint32_t width) override;
    void setHeight(uint32_t height) override;
    uint32_t width() const { return m_target->width(); }
    uint32_t height() const { return m_target->height(); }
    int32_t maxSize() const { return m_target->maxSize(); }
    // The colour texture, canvas row 0 first (what the present step draws).
    GLuint texture() const { return m_target->colorTexture(); }
    // Draws what is pending (or makes the storage of a resized target); for
    // the present step.
    void flushIfDirty();
    // Draws what is pending into the target; with `force`, binds the target
    // (making its storage) even when nothing is pending.
    void flush(bool force);
    bool isInFrame() const { return m_inFrame; }
    // For the present step, after flushIfDirty(): the screen takes the
    // canvas's texture as it is (CanvasRenderTarget::showOnScreen).
    EAGLContext::ShownTexture showOnScreen() { return m_target->showOnScreen(); }

    // Transform and state.
    void scale(float sx, float sy) override;
    void rotate(float angle) override;
    void translate(float tx, float ty) override;
    void transform(float a, float b, float c, float d, float e, float f) override;
    void setTransform(float a, float b, float c, float d, float e, float f) override;
    void save() override;
    void restore() override;
    void setGlobalAlpha(float alpha) override;
    // Codes 1 to 11 (source-over .. xor); any other blends as copy.
    void setCompositeOperation(int32_t code);
    const VectorTransform& currentTransform() const { return m_state.transform; }

    // Styles.
    void setFillColor(uint32_t rgba) override;
    void setStrokeColor(uint32_t rgba) override;
    // A gradient: type 0 linear (x0, y0, x1, y1), 1 radial (x0, y0, r0, x1,
    // y1, r1), then (offset f32, colour u32) per stop; `buffer` is copied.
    void setFillPaint(int32_t type, const void* buffer, size_t byteLength);
    void setStrokePaint(int32_t type, const void* buffer, size_t byteLength);
    void setLineWidth(float width) override;
    // 1 round, 2 square, any other butt.
    void setLineCap(int32_t cap) override;

    // Paths.
    void beginPath() override;
    void closePath() override;
    void moveTo(float x, float y) override;
    void lineTo(float x, float y) override;
    void quadraticCurveTo(float cx, float cy, float x, float y) override;
    void bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) override;
    void arc(bool anticlockwise, float x, float y, float radius, float startAngle, float endAngle) override;
    void rect(float x, float y, float width, float height) override;
    void fill() override;
    void stroke() override;
    void clip() override;
    void fillRect(float x, float y, float width, float height) override;
    void clearRect(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // Text.
    void setFontPath(const std::string& path) override;
    void setFontInfo(float size, bool bold, bool italic) override;
    void setTextBaseline(const std::string& name) override;
    void setTextAlign(const std::string& name) override;
    void fillText(const std::string& text, float x, float y) override;
    void strokeText(const std::string& text, float x, float y) override;
    float measureText(std::string_view text);
    // UTF-8 bytes of the longest prefix that fits `width`; -1 when the font
    // size is 0, the text is empty or it fits whole.
    int32_t cutTextToWidth(std::string_view text, float width);
    // The font, made on first use.
    CanvasFont& getFont();
    int32_t textBaseline() const { return m_textBaseline; }
    int32_t textAlign() const { return m_textAlign; }

    // Images, other canvases and pixels.
    void drawImage(Image* image, float dx, float dy) override;
    void drawImage(Image* image, float dx, float dy, float dw, float dh) override;
    void drawImage(
        Image* image, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh) override;
    // The same three forms with a canvas element as the source; a canvas
    // without a context clears the destination instead.
    void drawCanvas(RenderingCanvas* canvas, float dx, float dy);
    void drawCanvas(RenderingCanvas* canvas, float dx, float dy, float dw, float dh);
    void drawCanvas(
        RenderingCanvas* canvas, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh);
    // `pixels` holds rows of `width` x 4 RGBA bytes, top row first; the dirty
    // rectangle of it is drawn at (dx + dirtyX, dy + dirtyY).
    void putImageData(std::span<const uint8_t> pixels, int32_t width, int32_t height, int32_t dx, int32_t dy,
        int32_t dirtyX, int32_t dirtyY, int32_t dirtyWidth, int32_t dirtyHeight);
    // Reads (x, y, width, height), top row first, into `destination`, which
    // must hold width x height x 4 bytes; pixels outside the canvas read as
    // transparent black. False (logged) when the sizes are bad or it is short.
    bool getImageData(int32_t x, int32_t y, int32_t width, int32_t height, std::span<uint8_t> destination);
    // The rectangle saved as a new temporary PNG (or JPEG) of the destination
    // size; the path scripts use, or empty (logged) for bad sizes.
    std::string toTempFilePathSync(int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationWidth,
        int32_t destinationHeight, bool jpeg, float quality);
    // Draws what is pending into `texture` (or into a new texture when null),
    // which the caller then owns; the context draws into a fresh texture next.
    ObjectRef<WebGLTexture> takeTexture(WebGLTexture* texture);

private:
    // A fill or stroke style as the script last set it. Until one is set the
    // renderer's own (white fill, black stroke) is used; texts take `color`.
    struct Style {
        enum class Kind : uint8_t { RendererDefault, Color, Gradient };
        Kind kind { Kind::RendererDefault };
        uint32_t color { 0 }; // the last solid colour, kept while a gradient is in use
        int32_t gradientType { 0 };
        std::shared_ptr<const std::vector<uint8_t>> gradient;
    };
    // The drawing state that the save stack keeps and beginFrame re-applies.
    struct DrawingState {
        VectorTransform transform { identityTransform() };
        float globalAlpha { 1 };
        int32_t composite { 1 };
        Style fill;
        Style stroke;
        float lineWidth { 1 };
        int32_t lineCap { 0 };
    };
    struct SavedState {
        DrawingState state;
        // The renderer holds a matching saved state (it was saved in this frame).
        bool inRenderer { false };
    };
    // The corners of a destination quad after the transform, or none when the
    // quad lies off the target.
    using Quad = std::array<Vertex, 4>;

    CanvasRenderingContext2D(const RenderingRuntime& runtime, Shared2dContext& shared, RenderingCanvas* canvas);

    // The target's new size; a change forgets the texture copy and, in a
    // frame, keeps pending drawing at its canvas coordinates.
    void resizeTarget(uint32_t width, uint32_t height);
    // Makes the GL context current and opens a renderer frame when none is
    // open; false when there is no renderer.
    bool openFrame();
    void beginFrame();
    void applyState();
    void applyStyle(const Style& style, bool fill);
    void sendPendingMove();
    std::optional<Quad> transformQuad(float x, float y, float w, float h) const;
    // Whether a rectangle of `w` x `h` keeps an area under the transform: a
    // width or a height of 0, or a singular transform, leaves it none.
    bool keepsArea(float w, float h) const;
    // Whether `quad` covers every pixel of the target: axis-aligned over it,
    // with no clip. REQUIRES: a frame is open.
    bool coversTheTarget(const Quad& quad) const;
    // Whether a fill leaves nothing of what was under it: an opaque colour,
    // drawn source-over at full alpha.
    bool fillIsOpaque() const;
    // Hands `record` with `quad` and the texture box (u0, v0)-(u1, v1) to the renderer.
    void drawTexturedQuad(Quad quad, float u0, float v0, float u1, float v1, std::unique_ptr<ImageCmd> record);
    // The nine-value form for a source of `sourceWidth` x `sourceHeight`:
    // the culled quad and the texture box, or none when nothing is drawn.
    struct SourceQuad {
        Quad quad;
        float u0, v0, u1, v1;
    };
    std::optional<SourceQuad> sourceQuad(float sourceWidth, float sourceHeight, float sx, float sy, float sw, float sh,
        float dx, float dy, float dw, float dh) const;
    void drawText(bool stroke, const std::string& text, float x, float y);
    void setPaint(bool fill, int32_t type, const void* buffer, size_t byteLength);
    // Flushes and reads the clipped part of the rectangle into `destination`
    // (zeroed first). REQUIRES: sizes checked by the caller.
    void readPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination);
    // A texture name wrapped as a WebGLTexture of the shared context.
    ObjectRef<WebGLTexture> wrapTexture(GLuint name);

    std::unique_ptr<CanvasRenderTarget> m_target;
    std::unique_ptr<CanvasFont> m_font;
    std::unique_ptr<VectorRenderer> m_renderer;
    DrawingState m_state;
    std::vector<SavedState> m_saved;
    float m_pendingMoveX { 0 };
    float m_pendingMoveY { 0 };
    bool m_hasPendingMove { false };
    bool m_inFrame { false };
    int32_t m_textBaseline { 0 };
    int32_t m_textAlign { 0 };
    float m_fontSize { 10 };
    bool m_bold { false };
    bool m_italic { false };
    bool m_textureCopyValid { false };
    ObjectRef<WebGLTexture> m_textureObject;
};

} // namespace vorel
