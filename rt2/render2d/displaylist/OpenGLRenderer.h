// OpenGLRenderer: draws the native display list through a private WebGL
// context without a canvas. The traversal fills the Renderer's arrays and
// command buffer; finishing a frame replays the commands against GL in one
// pass (executeCommands) and then lets the display list delete what it held
// back until the frame was drawn. Render targets are the context's textures,
// framebuffers and renderbuffers; programs come from its ProgramCache.
//
// The renderer also owns a 2D context without a canvas, into which text and
// graphics rasters are drawn.
// REQUIRES: main thread only; one renderer per display list.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/RenderingContextBase.h"
#include "rt2/graphics/WebGLBuffer.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/graphics/WebGLTexture.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"
#include "rt2/render2d/displaylist/ProgramCache.h"
#include "rt2/render2d/displaylist/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

namespace vorel {

class DisplayListHolder;
class FilterRecord;
class NativeContext;
class RenderTarget;

class OpenGLRenderer final : public Renderer {
public:
    // The static quad index list: 4,096 quads of 6 entries.
    static constexpr size_t quadIndexCount = 4096 * 6;

    // Builds the renderer and initialises it at once. `holder` (may be null)
    // resolves bitmap-data ids and runs the deferred deletions; it outlives
    // the renderer. The context is made on `runtime`'s screen context.
    OpenGLRenderer(DisplayListHolder* holder, const RenderingRuntime& runtime);
    // Deletes the buffers, every render target and the programs through the
    // context, then lets the context go.
    ~OpenGLRenderer() override;

    // Runs init first when there is no GL context.
    void begin() override;
    // Makes the GL context, the program cache, the screen DrawTarget, the GL
    // state and the buffers, and applies a pending resize.
    void init() override;
    // The screen becomes `width` x `height` pixels: the screen is bound and
    // the viewport set; logged and ignored without a GL context.
    void resize(float width, float height) override;
    // Keeps the size for init while there is no GL context.
    void setPendingResize(float width, float height);
    void setViewport(float width, float height);
    // Id >= 1 naming a target: the target is resized and becomes the active
    // target, which BindTarget 0 binds instead of the screen; else the
    // screen. The chosen framebuffer is bound and the viewport set.
    void activeBuffer(int32_t id, int32_t width, int32_t height);
    // The texture of bitmap data `id`, made on first use; null for ids that
    // name no bitmap data or data without content. Borrowed: the record
    // keeps it.
    WebGLTexture* getTexture(int32_t id);
    // Reads the rectangle of the bound framebuffer as RGBA bytes into
    // `destination`, which must hold them (checked by the context).
    void getPixels(int32_t x, int32_t y, int32_t width, int32_t height, void* destination, size_t byteLength);

    // Replays the command buffer against GL.
    void executeCommands();

    // The 2D context of the rasters, made by init: left-aligned text on its
    // middle line in the default family. Runs init first when there is no GL
    // context; null when none can be made.
    CanvasRenderingContext2D* get2dContext() override;

    WebGLRenderingContext* gl() const { return m_gl.get(); }
    displaylist::ProgramCache* programs() const { return m_programs.get(); }
    RenderTarget* activeTarget() const { return m_activeTarget; }
    RenderTarget* boundTarget() const { return m_boundTarget; }
    float viewportWidth() const { return m_viewportWidth; }
    float viewportHeight() const { return m_viewportHeight; }
    GLenum blendSrc() const { return m_blendSrc; }
    GLenum blendDst() const { return m_blendDst; }
    bool quadIndicesLoaded() const { return m_quadIndicesLoaded; }
    DisplayListHolder* holder() const { return m_holder; }
    NativeContext* nativeContext() const { return m_nativeContext; }

    // Draw operations of the executor. `indexOffset` counts index entries
    // into the current upload range.
    void drawTexture(WebGLTexture* texture, uint32_t triangles, uint32_t indexOffset);
    void drawWithFilter(WebGLTexture* texture, uint32_t triangles, uint32_t indexOffset, FilterRecord* filter,
        float width, float height);
    void pushMask(uint32_t level, uint32_t indexOffset);
    void popMask(uint32_t level, uint32_t indexOffset);
    void useProgram(displaylist::ShaderProgram* program);
    void setUniforms(displaylist::ShaderProgram* program, FilterRecord* filter, float width, float height);
    void uploadQuadIndices();

protected:
    // Executes the buffers; the last pass also runs the deferred deletions.
    void finishPass(FramePass pass) override;
    // On the renderer's GL context (OpenGLRendererTargets.cpp).
    RenderTarget* newRenderTarget() override;
    // Queued in the holder's PendingDeletions; deleted at once without a holder.
    void retireRenderTarget(uint32_t id) override;

private:
    void releaseGL();
    void drawElements(uint32_t count, uint32_t indexOffset);
    void bindTarget(uint32_t id, float width, float height);
    void setBlend(uint32_t mode);
    WebGLTexture* makeImageTexture(int32_t id, uint32_t imageId);
    WebGLTexture* makeCompressedTexture(int32_t id);
    FilterRecord* findFilter(uint32_t id) const;
    // The raster a DrawText or DrawGraphics command shows: null (nothing is
    // drawn) for an id that names no such node, or a node whose last raster
    // failed. A graphics owner is the graphics node or the sprite holding it.
    WebGLTexture* findTextRaster(uint32_t nodeId) const;
    WebGLTexture* findGraphicsRaster(uint32_t ownerId) const;
    void make2dContext();

    DisplayListHolder* m_holder;
    RenderingRuntime m_runtime;
    ObjectRef<WebGLBuffer> m_vertexBuffer;
    ObjectRef<WebGLBuffer> m_indexBuffer;
    RenderTarget* m_activeTarget { nullptr };
    float m_viewportWidth { 2.0f };
    float m_viewportHeight { 2.0f };
    NativeContext* m_nativeContext { nullptr };
    ObjectRef<WebGLRenderingContext> m_gl;
    ObjectRef<CanvasRenderingContext2D> m_context2d;
    RenderTarget* m_boundTarget { nullptr };
    WebGLProgram* m_currentGlProgram { nullptr };
    displaylist::ShaderProgram* m_currentProgram { nullptr };
    std::unique_ptr<displaylist::ProgramCache> m_programs;
    GLenum m_blendSrc { GL_ONE };
    GLenum m_blendDst { GL_ONE_MINUS_SRC_ALPHA };
    bool m_quadIndicesLoaded { true };
    float m_pendingWidth { 0 };
    float m_pendingHeight { 0 };
    bool m_pendingResize { false };
    // Set while a compressed texture's alpha mask is looked up.
    bool m_resolvingMask { false };
    // Compressed-texture extensions enabled on the context, by extension id.
    std::set<int32_t> m_compressedExtensions;
};

} // namespace vorel
