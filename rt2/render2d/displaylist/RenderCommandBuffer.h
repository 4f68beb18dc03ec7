// RenderCommandBuffer: the 32-bit commands the display-list traversal writes
// during a frame and the renderer replays against GL when the frame finishes.
// A command is its id followed by its operands; the id decides the length.
// Word 0 is a header (the number of words in use once executed). The buffer
// grows and never shrinks; begin empties it.
// REQUIRES: main thread only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorel {

enum class RenderCommand : uint32_t {
    Clear = 0, // [1, 1]
    DrawBitmap = 1, // bitmap-data id, triangles, kind
    SetBlend = 2, // blend mode 0-3
    BindTarget = 4, // target id, width (f32), height (f32)
    ResizeTarget = 5, // target id, width (f32), height (f32)
    ScissorOn = 6, // x, y, width, height (f32)
    ScissorOff = 7,
    StencilOn = 8,
    StencilOff = 9,
    PushMask = 10, // stencil level
    PopMask = 11, // stencil level
    ClearBuffers = 12, // colour, depth, stencil flags
    UploadVertices = 14, // first word, end word
    DrawRenderTarget = 15, // target id, triangles
    DrawBitmapFiltered = 19, // bitmap-data id, triangles, filter id, kind
    DrawRenderTargetFiltered = 20, // target id, triangles, filter id
    DrawText = 21, // node id, triangles
    DrawGraphics = 22, // graphics owner id, triangles
    DrawTextFiltered = 23, // node id, triangles, filter id
    DrawGraphicsFiltered = 24, // graphics owner id, triangles, filter id
    IndexMode = 25, // 1: the frame uploads its own indices
    UploadIndices = 26, // first entry, end entry
    SetSmoothing = 27, // bitmap-data id, smoothing flag
};

// The number of words of command `id` (id included); 1 for ids never written.
uint32_t renderCommandWords(uint32_t id);

class RenderCommandBuffer {
public:
    static constexpr int32_t initialCapacity = 2000;
    // Commands are at most 6 words: the reserve lets a writer append before
    // it checks the limit.
    static constexpr int32_t reserveWords = 10;
    static constexpr int32_t growthCap = 800000;

    RenderCommandBuffer();

    // Empty: write position 1, no draw to merge with, no open range, no index mode.
    void reset();

    void writeClear();
    // DrawBitmap, merged into the previous command when that is a DrawBitmap
    // of the same bitmap data with nothing appended in between.
    void writeDraw(uint32_t bitmapDataId, int32_t kind, uint32_t triangles);
    void writeSetBlend(int32_t mode);
    void writeBindTarget(uint32_t targetId, float width, float height);
    void writeResizeTarget(uint32_t targetId, float width, float height);
    void writeScissorOn(float x, float y, float width, float height);
    void writeScissorOff();
    void writeStencilOn();
    void writeStencilOff();
    void writePushMask(uint32_t level);
    void writePopMask(uint32_t level);
    void writeClearBuffers(bool color, bool depth, bool stencil);
    void writeDrawRenderTarget(uint32_t targetId, uint32_t triangles);
    void writeDrawBitmapFiltered(uint32_t bitmapDataId, uint32_t triangles, uint32_t filterId, int32_t kind);
    void writeDrawRenderTargetFiltered(uint32_t targetId, uint32_t triangles, uint32_t filterId);
    void writeDrawText(uint32_t nodeId, uint32_t triangles);
    void writeDrawGraphics(uint32_t ownerId, uint32_t triangles);
    void writeDrawTextFiltered(uint32_t nodeId, uint32_t triangles, uint32_t filterId);
    void writeDrawGraphicsFiltered(uint32_t ownerId, uint32_t triangles, uint32_t filterId);
    // Appends IndexMode 0 and remembers where its operand is.
    void writeIndexMode();
    // The frame's IndexMode operand becomes 1: every upload range of the
    // frame uploads its own indices (a mesh was drawn).
    void setMeshIndexMode();
    void writeSetSmoothing(uint32_t bitmapDataId, bool smoothing);

    // Closes the open range (its end operands become the positions) and opens
    // one at (vertexPos, indexPos).
    void openUploadRange(int32_t vertexPos, int32_t indexPos);
    // Closes the open range, if any, at the positions; no range is open after.
    void closeUploadRange(int32_t vertexPos, int32_t indexPos);

    // Sets word 0 to the number of words in use, for the executor.
    void markWordCount() { m_words[0] = uint32_t(m_writePos); }

    const uint32_t* words() const { return m_words.data(); }
    int32_t writePos() const { return m_writePos; }
    int32_t capacity() const { return m_capacity; }
    int32_t limit() const { return m_limit; }

private:
    void put(uint32_t word) { m_words[size_t(m_writePos++)] = word; }
    void putFloat(float value) { put(std::bit_cast<uint32_t>(value)); }
    void put(RenderCommand id) { put(uint32_t(id)); }
    // Ends every writer: grows when the write position passed the limit.
    void checkLimit()
    {
        if (m_writePos > m_limit)
            grow(m_writePos + reserveWords);
    }
    void grow(int32_t needed);

    int32_t m_lastDrawPos { 0 };
    int32_t m_pendingUpload { 0 };
    int32_t m_indexModePos { 0 };
    std::vector<uint32_t> m_words;
    int32_t m_writePos { 1 };
    int32_t m_capacity { initialCapacity };
    int32_t m_limit { initialCapacity - reserveWords };
};

} // namespace vorel
