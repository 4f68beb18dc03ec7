// WebGLBuffer: a WebGL buffer object around one GL buffer name.
//
// Besides the name it keeps what draw validation needs and must not ask GL
// for: the byte size of the data store, the target the buffer was first bound
// to, and, for element-array buffers, a copy of the indices, so that
// drawElements can find the largest index a draw reads before GL does.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLObjectName.h"

#include <GLES2/gl2.h>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorel {

class WebGLBuffer final : public CoreObject {
public:
    void createScriptObject(JSContextRef ctx) override;
    // A new buffer (glGenBuffers) on the current context, which is `home`'s.
    static ObjectRef<WebGLBuffer> create(std::shared_ptr<GLObjectHome> home);

    GLuint name() const { return m_name.get(); }
    // Deletes the GL buffer on its home context (GLStateCache::deleteBuffer).
    void deleteObject() { m_name.deleteName(); }

    // 0 until the buffer is first bound, then ARRAY_BUFFER or ELEMENT_ARRAY_BUFFER.
    GLenum target() const { return m_target; }
    // Records the first binding's target; false when the buffer was already
    // bound to the other one (a buffer serves one target for its whole life).
    bool bindTo(GLenum target);

    uint64_t byteLength() const { return m_byteLength; }
    // After glBufferData: the new size and, for element arrays, the indices
    // (zeros when `data` is null).
    void setData(const void* data, uint64_t byteLength);
    // After glBufferSubData. REQUIRES: [offset, offset + byteLength) lies in the buffer.
    void setSubData(uint64_t offset, const void* data, uint64_t byteLength);

    // True when each of `count` indices of `type` (UNSIGNED_BYTE,
    // UNSIGNED_SHORT or UNSIGNED_INT) from byte `offset` is below `vertexCount`.
    // REQUIRES: an element-array buffer and the indices lie in the buffer.
    bool indicesBelow(GLenum type, uint64_t offset, uint64_t count, uint64_t vertexCount);

    static uint32_t indexSize(GLenum type);

private:
    explicit WebGLBuffer(std::shared_ptr<GLObjectHome> home, GLuint name);

    struct RangeMax {
        GLenum type { 0 };
        uint64_t offset { 0 };
        uint64_t count { 0 };
        uint32_t max { 0 };
    };

    WebGLObjectName m_name;
    GLenum m_target { 0 };
    uint64_t m_byteLength { 0 };
    std::vector<uint8_t> m_indices;
    // The largest index of the whole store per index type, and the last range
    // asked for: most frames draw the same ranges of unchanged buffers.
    std::array<std::optional<uint32_t>, 3> m_wholeMax;
    std::optional<RangeMax> m_lastRange;
};

} // namespace vorel
