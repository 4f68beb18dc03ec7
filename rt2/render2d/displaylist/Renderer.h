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

#include "rt2/render2d/displaylist/DrawTarget.h"
#include "rt2/render2d/displaylist/RenderCommandBuffer.h"

#include <cstdint>
#include <memory>
#include <span>

namespace vorel {

class Renderer {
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

    RenderCommandBuffer& commands() { return m_commands; }
    const uint32_t* vertices() const { return m_vertices.get(); }
    const uint16_t* indices() const { return m_indices.get(); }
    int32_t vertexPos() const { return m_vertexPos; }
    int32_t indexPos() const { return m_indexPos; }
    int32_t rangeWords() const { return m_rangeWords; }
    int32_t frameWords() const { return m_frameWords; }
    int32_t frameIndices() const { return m_frameIndices; }
    int32_t maxQuadsPerRange() const { return m_maxQuadsPerRange; }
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

private:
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
    int32_t m_frameWords { 0 };
    int32_t m_frameIndices { 0 };
};

} // namespace vorel
