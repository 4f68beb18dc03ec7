// The render-command writers. Each appends at the write position and then
// checks the limit; the reserve of 10 words past the limit always holds one
// more command. Draws of one bitmap data merge only when nothing at all was
// appended between them, so that a merged draw never spans a state change or
// an upload range.
#include "rt2/render2d/displaylist/RenderCommandBuffer.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

// Packs render commands into one vector of 32-bit words and tells how long each command is, so
// that a reader can step from one id to the next. Most writers only append; writeDraw,
// setMeshIndexMode and closeUploadRange also change words already written, at positions kept in
// m_lastDrawPos, m_indexModePos and m_pendingUpload. Those are indexes, not pointers, so they stay
// right when grow moves the storage. In all three 0 means none, which works because word 0 is the
// header and commands start at 1. reset forgets them for the next frame.
uint32_t renderCommandWords(uint32_t id)
{
    // Indexed by command id and counting the id itself: DrawBitmap, id 1, has three operands and
    // so 4 words. A changed writer needs its entry changed too, or a reader stepping by these
    // lengths lands inside a command. Ids 3, 13 and 16 to 18 have no command and hold 1.
    static constexpr uint8_t words[28] = {
        3,
        4,
        2,
        1,
        4,
        4,
        5,
        1,
        1,
        1,
        2,
        2,
        4,
        1,
        3,
        3,
        1,
        1,
        1,
        5,
        4,
        3,
        3,
        4,
        4,
        2,
        3,
        3,
    };
    return id < std::size(words) ? words[id] : 1;
}

// The vector is given its full size, not just reserved, because put writes by index. The size must
// match the starting m_capacity, from which m_limit is set.
RenderCommandBuffer::RenderCommandBuffer()
    : m_words(size_t(initialCapacity))
{
    VOREL_ASSERT_MAIN_THREAD();
}

// Keeps the storage, its capacity and the limit; old words stay in place until overwritten. The
// three positions must be cleared along with the write position, or a later patch would hit a word
// of the new frame.
void RenderCommandBuffer::reset()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_lastDrawPos = 0;
    m_pendingUpload = 0;
    m_indexModePos = 0;
    m_writePos = 1;
}

void RenderCommandBuffer::grow(int32_t needed)
{
    // Grows by half, computed in 64 bits so the product cannot overflow: 2000 becomes 3000. The
    // cap bounds only this step, so 600000 goes to 800000, not 900000. A larger need still wins,
    // and from then on the buffer grows by just what is needed.
    const int32_t capacity = std::max(int32_t(std::min<int64_t>(int64_t(m_capacity) * 3 / 2, growthCap)), needed);
    log(LogLevel::Debug, "resize cmd buffer: %d -> %d", m_capacity, capacity);
    m_words.resize(size_t(capacity));
    m_capacity = capacity;
    // As needed is the write position plus the reserve, the new limit is never below the write
    // position.
    m_limit = capacity - reserveWords;
}

void RenderCommandBuffer::writeClear()
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::Clear);
    put(1);
    put(1);
    checkLimit();
}

void RenderCommandBuffer::writeDraw(uint32_t bitmapDataId, int32_t kind, uint32_t triangles)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The previous command is this draw only if it began exactly 4 words back. A draw of 2
    // triangles at word 1 leaves the position at 5; 4 more for the same bitmap data make its count
    // 6 and append nothing. The test for 0 matters after reset and writeClear: the position is
    // then 4, and 4 − 4 would match the empty m_lastDrawPos.
    if (m_lastDrawPos != 0 && m_lastDrawPos == m_writePos - 4 && m_words[size_t(m_lastDrawPos) + 1] == bitmapDataId) {
        m_words[size_t(m_lastDrawPos) + 2] += triangles;
        return;
    }
    // Taken before the id is written, so it points to the id. It needs no clearing when other
    // commands follow: the write position only rises until reset, so it cannot be 4 words past
    // this draw again.
    m_lastDrawPos = m_writePos;
    put(RenderCommand::DrawBitmap);
    put(bitmapDataId);
    put(triangles);
    put(uint32_t(kind));
    checkLimit();
}

// Appended even when the mode has not changed, and like any appended command it stops the next
// writeDraw from merging.
void RenderCommandBuffer::writeSetBlend(int32_t mode)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::SetBlend);
    put(uint32_t(mode));
    checkLimit();
}

// The sizes are stored as the bit patterns of the floats, so a reader must cast the bits back, not
// convert the number.
void RenderCommandBuffer::writeBindTarget(uint32_t targetId, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::BindTarget);
    put(targetId);
    putFloat(width);
    putFloat(height);
    checkLimit();
}

void RenderCommandBuffer::writeResizeTarget(uint32_t targetId, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::ResizeTarget);
    put(targetId);
    putFloat(width);
    putFloat(height);
    checkLimit();
}

void RenderCommandBuffer::writeScissorOn(float x, float y, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::ScissorOn);
    putFloat(x);
    putFloat(y);
    putFloat(width);
    putFloat(height);
    checkLimit();
}

void RenderCommandBuffer::writeScissorOff()
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::ScissorOff);
    checkLimit();
}

void RenderCommandBuffer::writeStencilOn()
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::StencilOn);
    checkLimit();
}

void RenderCommandBuffer::writeStencilOff()
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::StencilOff);
    checkLimit();
}

void RenderCommandBuffer::writePushMask(uint32_t level)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::PushMask);
    put(level);
    checkLimit();
}

void RenderCommandBuffer::writePopMask(uint32_t level)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::PopMask);
    put(level);
    checkLimit();
}

// Each flag takes a whole word, 0 or 1, so the length depends on the id alone.
void RenderCommandBuffer::writeClearBuffers(bool color, bool depth, bool stencil)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::ClearBuffers);
    put(color);
    put(depth);
    put(stencil);
    checkLimit();
}

// Unlike writeDraw, never merges: two draws of one target stay two commands.
void RenderCommandBuffer::writeDrawRenderTarget(uint32_t targetId, uint32_t triangles)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::DrawRenderTarget);
    put(targetId);
    put(triangles);
    checkLimit();
}

// The kind goes last, after the filter id, whereas in DrawBitmap it directly follows the
// triangles.
void RenderCommandBuffer::writeDrawBitmapFiltered(
    uint32_t bitmapDataId, uint32_t triangles, uint32_t filterId, int32_t kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::DrawBitmapFiltered);
    put(bitmapDataId);
    put(triangles);
    put(filterId);
    put(uint32_t(kind));
    checkLimit();
}

void RenderCommandBuffer::writeDrawRenderTargetFiltered(uint32_t targetId, uint32_t triangles, uint32_t filterId)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::DrawRenderTargetFiltered);
    put(targetId);
    put(triangles);
    put(filterId);
    checkLimit();
}

void RenderCommandBuffer::writeDrawText(uint32_t nodeId, uint32_t triangles)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::DrawText);
    put(nodeId);
    put(triangles);
    checkLimit();
}

void RenderCommandBuffer::writeDrawGraphics(uint32_t ownerId, uint32_t triangles)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::DrawGraphics);
    put(ownerId);
    put(triangles);
    checkLimit();
}

void RenderCommandBuffer::writeDrawTextFiltered(uint32_t nodeId, uint32_t triangles, uint32_t filterId)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::DrawTextFiltered);
    put(nodeId);
    put(triangles);
    put(filterId);
    checkLimit();
}

void RenderCommandBuffer::writeDrawGraphicsFiltered(uint32_t ownerId, uint32_t triangles, uint32_t filterId)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::DrawGraphicsFiltered);
    put(ownerId);
    put(triangles);
    put(filterId);
    checkLimit();
}

void RenderCommandBuffer::writeIndexMode()
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::IndexMode);
    // Points to the operand, not the id, so that setMeshIndexMode can change it later in the
    // frame. A second call would move it to the newer command.
    m_indexModePos = m_writePos;
    put(0);
    checkLimit();
}

void RenderCommandBuffer::setMeshIndexMode()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Does nothing when no IndexMode was written since reset.
    if (m_indexModePos)
        m_words[size_t(m_indexModePos)] = 1;
}

void RenderCommandBuffer::writeSetSmoothing(uint32_t bitmapDataId, bool smoothing)
{
    VOREL_ASSERT_MAIN_THREAD();
    put(RenderCommand::SetSmoothing);
    put(bitmapDataId);
    put(smoothing);
    checkLimit();
}

void RenderCommandBuffer::openUploadRange(int32_t vertexPos, int32_t indexPos)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Closing at the same positions makes ranges join without a gap: opening at (0, 0) and then at
    // (400, 60) ends the first range at 400 and 60, where the second starts.
    closeUploadRange(vertexPos, indexPos);
    put(RenderCommand::UploadVertices);
    put(uint32_t(vertexPos));
    // Remembers the vertex end operand, which stays 0 until the range is closed. The two commands
    // must stay next to each other, as closeUploadRange finds the index end from this one
    // position. Their six words share one limit check, which the reserve of 10 covers.
    m_pendingUpload = m_writePos;
    put(0);
    put(RenderCommand::UploadIndices);
    put(uint32_t(indexPos));
    put(0);
    checkLimit();
}

void RenderCommandBuffer::closeUploadRange(int32_t vertexPos, int32_t indexPos)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_pendingUpload)
        return;
    m_words[size_t(m_pendingUpload)] = uint32_t(vertexPos);
    // From the vertex end, the next words are the UploadIndices id, its first entry and, 3 further
    // on, its end entry.
    m_words[size_t(m_pendingUpload) + 3] = uint32_t(indexPos);
    // Makes a second close do nothing, so the end operands are not overwritten.
    m_pendingUpload = 0;
}

} // namespace vorel
