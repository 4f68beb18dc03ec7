// Renderer: the frame-building half of the display-list renderer. The
// traversal never touches GL: it appends vertices and indices to two arrays
// allocated once, and commands to a RenderCommandBuffer; finishing the frame
// hands them to the subclass that draws (OpenGLRenderer).
//
// Vertex layout, 5 words per vertex: x, y (f32), u, v (f32), colour (4 bytes
// R, G, B, A in memory, premultiplied). Word 0 of the vertices and entry 0 of
// the indices are headers. Upload ranges hold at most 4,096 quads, so that
// 16-bit indices and the static quad list always suffice.
// REQUIRES: main thread only; one renderer per display list.
#pragma once

#include "rt2/render2d/displaylist/DisplayGeometry.h"
#include "rt2/render2d/displaylist/DrawTarget.h"
#include "rt2/render2d/displaylist/ParticleDrawing.h"
#include "rt2/render2d/displaylist/RenderCommandBuffer.h"

#include <cstdint>
#include <memory>
#include <span>

namespace vorel {

class BitmapBatchNode;
class BitmapDataRefPtr;
class BitmapNode;
class CanvasRenderingContext2D;
class FilterRecord;
class GraphicsPath;
class DisplayNode;
class GraphicsNode;
class MeshNode;
class ParticleSystemBase;
class RenderTarget;
class TextFieldNode;
struct TextureRegion;

// Replays `path`'s move, line and curve records into `context` as a new path.
// A record whose type is not one, or whose values run past the end, ends the
// replay (logged).
void updatePath(CanvasRenderingContext2D& context, const GraphicsPath& path);

class Renderer : private ParticleQuadSink {
public:
    static constexpr int32_t vertexWords = 327650;
    static constexpr int32_t indexEntries = 800000;
    static constexpr int32_t wordsPerVertex = 5;
    static constexpr int32_t wordsPerQuad = 4 * wordsPerVertex;
    // A quad is split off into a new pass when the frame has passed these.
    static constexpr int32_t quadSplitWords = vertexWords - wordsPerQuad;
    static constexpr int32_t quadSplitIndices = indexEntries - 6;

    // Whether the pass that finishes is the frame's last one or a part cut
    // off because the arrays are full.
    enum class FramePass { Part, Last };

    // Sets the current-renderer pointer.
    Renderer();
    // Clears the current-renderer pointer.
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer text measurement reads, or null.
    static Renderer* current();

    // Appends command 0 (clear to transparent black).
    virtual void clear();
    // Starts a frame: empty buffers, IndexMode 0, the first upload range.
    virtual void begin();
    // Ends the frame: closes the open range, writes the headers and runs the
    // frame's last pass (finishPass(Last)).
    void finish();
    // Sets the screen DrawTarget's size.
    virtual void resize(float width, float height);
    // A fresh screen DrawTarget, which becomes the current one.
    virtual void init();

    // One quad of the current DrawTarget (its matrix, alpha and tint) from
    // the source rectangle of a texture of textureWidth x textureHeight,
    // drawn at (destX, destY) scaled to destWidth x destHeight. `rotated`:
    // the region is stored turned by a quarter turn. The caller writes the
    // draw command (2 triangles). A full frame is executed first and a new
    // one begun (a part, without the frame's deferred deletions).
    void pushQuad(bool rotated, float sourceX, float sourceY, float sourceWidth, float sourceHeight, float destX,
        float destY, float destWidth, float destHeight, float textureWidth, float textureHeight);
    // One mesh: `uvs` and `vertices` are flat lists of pairs, `indices` a
    // list of vertex numbers (3 per triangle). False, with nothing written,
    // when an index is not a whole number below the number of pairs, or the
    // mesh cannot fit into an empty frame (logged): the caller then writes no
    // draw. On true the caller writes the draw of indices.size() / 3
    // triangles and sets the frame's mesh index mode.
    bool pushMesh(std::span<const float> uvs, std::span<const float> vertices, std::span<const float> indices,
        bool rotated, float sourceX, float sourceY, float sourceWidth, float sourceHeight, float destX, float destY,
        float destWidth, float destHeight, float textureWidth, float textureHeight);

    // Scene traversal (RendererTraversal.cpp, RendererDrawers.cpp).
    // Draws the tree of `node` into the screen DrawTarget under `matrix`;
    // the screen's matrix is the same after.
    void render(DisplayNode& node, const DrawMatrix& matrix);
    // The most drawNode calls in progress at once: twice the deepest tree
    // (ContainerNode::maxDepth), room for an effect at every level. A mask
    // draws another subtree from inside a node's drawing, so masks can chain
    // trees, or lead back to the node, and recurse past any stack; past this
    // the subtree is left out, with an error logged.
    static constexpr int32_t maxDrawNesting = 2000;
    // Appends the quads and draws of `node` (and its subtree) into `target`,
    // which is the current DrawTarget; (offsetX, offsetY) is translation not
    // multiplied into the target's matrix yet. Returns the number of draws.
    int32_t drawNode(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY);
    // A new offscreen DrawTarget with its own render target, made current.
    // Null (nothing written) while the renderer has no GL context.
    std::unique_ptr<DrawTarget> createDrawTarget(float width, float height);
    void activateDrawTarget(DrawTarget& target);
    // One quad of `source`'s texture into the current target, with its draw.
    void drawDrawTarget(const DrawTarget& source, float sourceX, float sourceY, float sourceWidth, float sourceHeight,
        float destX, float destY, float destWidth, float destHeight, float textureWidth, float textureHeight);
    // ScissorOn with the target's rectangle when its scissor is on, else ScissorOff.
    void writeScissorState(const DrawTarget& target);
    void drawBitmapNode(BitmapNode& node);
    void drawScale9(BitmapNode& node);
    // A region of the node's bitmap data cut to the part size at (x, y), never scaled.
    void drawRegionPart(BitmapNode& node, float partWidth, float partHeight, float x, float y);
    void drawRegion(const BitmapDataRefPtr& bitmapData, const TextureRegion& region, bool smoothing,
        const DisplayRect& source, const DisplayRect& destination);
    void drawBitmapBatch(BitmapBatchNode& node);
    // Returns the number of meshes drawn.
    int32_t drawMeshNode(MeshNode& node);
    void drawParticles(ParticleSystemBase& node, float offsetX, float offsetY);

    // Filters, blend modes, mask nodes and clip rectangles (RendererEffects.cpp).
    // Each returns the number of draws, as drawNode. Offscreen targets made
    // here live only for the call; their render targets go after the frame.
    int32_t drawWithFilters(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY);
    int32_t drawWithMask(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY);
    int32_t drawWithRect(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY);
    // One quad of `source`'s texture through `filter` into the current target.
    void drawTargetWithFilter(const FilterRecord& filter, const DrawTarget& source);
    // Stencil masking of the current target by an axis rectangle in the
    // coordinates being drawn (its matrix and the offset apply).
    void pushStencil(float x, float y, float width, float height);
    void popStencil(float x, float y, float width, float height);

    // Text and graphics rasters (RendererRaster.cpp): true when the node got
    // a texture; false (the old raster kept) when there is nothing to draw or
    // no 2D context.
    bool rasterText(TextFieldNode& node);
    bool rasterGraphics(GraphicsNode& node);
    // Replays every path of `graphics` into the 2D context.
    void drawGraphicsPaths(GraphicsNode& graphics);
    // The 2D context rasters draw through; null in the base, which has no GL.
    virtual CanvasRenderingContext2D* get2dContext();

    RenderCommandBuffer& commands() { return m_commands; }
    const uint32_t* vertices() const { return m_vertices.get(); }
    const uint16_t* indices() const { return m_indices.get(); }
    int32_t vertexPos() const { return m_vertexPos; }
    int32_t indexPos() const { return m_indexPos; }
    int32_t rangeWords() const { return m_rangeWords; }
    int32_t frameWords() const { return m_frameWords; }
    DrawTarget* currentTarget() const { return m_currentTarget; }
    void setCurrentTarget(DrawTarget* target) { m_currentTarget = target; }
    DrawTarget* screenTarget() const { return m_screenTarget.get(); }
    int32_t blendMode() const { return m_blendMode; }
    void setBlendMode(int32_t mode) { m_blendMode = mode; }
    float offsetX() const { return m_offsetX; }
    float offsetY() const { return m_offsetY; }
    // A translation added to every quad's position.
    void setOffset(float x, float y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }

protected:
    // Runs one pass of the frame the buffers hold. The base does nothing.
    virtual void finishPass(FramePass pass);
    // A render target on the renderer's GL context (registered in
    // RenderTargetTable, no GL objects yet), or null without a context.
    virtual RenderTarget* newRenderTarget();
    // Deletes render target `id` once the frame that may still draw it is
    // done: through the holder's PendingDeletions, or at once without one.
    virtual void retireRenderTarget(uint32_t id);

private:
    friend class DrawTargetCache;

    // drawNode without the cached-bitmap step.
    int32_t drawNodeContent(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY);
    int32_t drawCached(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY);
    int32_t drawChildren(DisplayNode& node, DrawTarget& target, float offsetX, float offsetY);
    int32_t drawTextField(TextFieldNode& node, float offsetX, float offsetY);
    // The quad and draw of a graphics raster shown by node `ownerId`.
    int32_t drawGraphics(GraphicsNode& graphics, uint32_t ownerId, float offsetX, float offsetY);
    // The bitmap draw of the current target: filtered when it has a filter.
    void writeBitmapDraw(uint32_t bitmapDataId, int32_t kind, uint32_t triangles);
    void drawParticleQuad(const DisplayMatrix& transform, float alpha, const DisplayRect& source,
        const DisplayRect& destination) override;

    // Closes the open upload range and writes the vertex and index headers.
    void closeFrame();
    // Executes the frame so far as a part and begins a new one.
    void splitFrame();
    // The current DrawTarget's colour as a vertex colour word.
    uint32_t vertexColor() const;
    // The current DrawTarget's matrix with the offset and destination folded
    // in and scaled from source to destination size.
    DrawMatrix quadMatrix(
        float sourceWidth, float sourceHeight, float destX, float destY, float destWidth, float destHeight) const;
    void putVertex(float x, float y, float u, float v, uint32_t color);

    RenderCommandBuffer m_commands;
    int32_t m_drawNesting { 0 };
    std::unique_ptr<uint32_t[]> m_vertices;
    int32_t m_vertexPos { 1 };
    int32_t m_rangeWords { 1 };
    std::unique_ptr<uint16_t[]> m_indices;
    int32_t m_indexPos { 1 };
    int32_t m_blendMode { 0 };
    DrawTarget* m_currentTarget { nullptr };
    std::unique_ptr<DrawTarget> m_screenTarget;
    int32_t m_maxQuadsPerRange { 4096 };
    float m_offsetX { 0 };
    float m_offsetY { 0 };
    // The particle system whose quads drawParticles is handing on.
    ParticleSystemBase* m_particleSystem { nullptr };
    int32_t m_frameWords { 0 };
    int32_t m_frameIndices { 0 };
};

} // namespace vorel
