// Index range validation as browsers do it: the store's largest index per type
// is computed once after each change and answers most draws (when it is in
// range, so is every sub-range); only a buffer that also holds indices beyond
// the bound arrays needs the drawn range scanned, and the last such scan is
// kept for the next frame's identical draw.
#include "rt2/graphics/WebGLBuffer.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/WebGLBindings.h"

#include "rt2/graphics/GLStateCache.h"

#include <algorithm>
#include <cstring>

namespace vorel {

namespace {

// Picks the slot in m_wholeMax, which has three entries. UNSIGNED_INT has no case of its own and
// takes slot 2 through the default, as would an unknown type.
size_t typeSlot(GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return 0;
    case GL_UNSIGNED_SHORT:
        return 1;
    default:
        return 2;
    }
}

// Counts in indices, not bytes, and gives 0 for a count of 0.
template <typename Index> uint32_t largest(const uint8_t* bytes, uint64_t count)
{
    uint32_t max = 0;
    for (uint64_t i = 0; i < count; ++i) {
        Index value;
        // The store is a plain byte array and a draw may start at any byte offset, so the value is
        // copied out instead of being read through a cast pointer that might be misaligned.
        std::memcpy(&value, bytes + i * sizeof(Index), sizeof(Index));
        max = std::max<uint32_t>(max, value);
    }
    return max;
}

uint32_t scan(GLenum type, const uint8_t* bytes, uint64_t count)
{
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return largest<uint8_t>(bytes, count);
    case GL_UNSIGNED_SHORT:
        return largest<uint16_t>(bytes, count);
    default:
        return largest<uint32_t>(bytes, count);
    }
}

} // namespace

ObjectRef<WebGLBuffer> WebGLBuffer::create(std::shared_ptr<GLObjectHome> home)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLuint name = 0;
    glGenBuffers(1, &name);
    return ObjectRef<WebGLBuffer>(Adopt, new WebGLBuffer(std::move(home), name));
}

WebGLBuffer::WebGLBuffer(std::shared_ptr<GLObjectHome> home, GLuint name)
    : m_name(std::move(home), name, GLObjectHome::NameScope::ShareGroup, GLStateCache::deleteBuffer)
{
}

// A target of 0 marks a buffer never bound. Bind before setData, which copies the indices only
// once the target is ELEMENT_ARRAY_BUFFER.
bool WebGLBuffer::bindTo(GLenum target)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_target)
        m_target = target;
    return m_target == target;
}

uint32_t WebGLBuffer::indexSize(GLenum type)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_UNSIGNED_SHORT:
        return 2;
    case GL_UNSIGNED_INT:
        return 4;
    default:
        return 0;
    }
}

void WebGLBuffer::setData(const void* data, uint64_t byteLength)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_byteLength = byteLength;
    // Both cached maxima describe the old bytes, so they go with every change; a stale one could
    // pass a draw that reads beyond the arrays.
    m_wholeMax = {};
    m_lastRange.reset();
    if (m_target != GL_ELEMENT_ARRAY_BUFFER)
        return;
    if (data) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_indices.assign(bytes, bytes + byteLength);
    } else
        m_indices.assign(size_t(byteLength), 0);
}

void WebGLBuffer::setSubData(uint64_t offset, const void* data, uint64_t byteLength)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_wholeMax = {};
    m_lastRange.reset();
    // An empty update stops here, so memcpy never sees a null `data` or the pointer of an empty
    // vector.
    if (m_target == GL_ELEMENT_ARRAY_BUFFER && byteLength)
        std::memcpy(m_indices.data() + offset, data, size_t(byteLength));
}

bool WebGLBuffer::indicesBelow(GLenum type, uint64_t offset, uint64_t count, uint64_t vertexCount)
{
    VOREL_ASSERT_MAIN_THREAD();
    // An empty draw reads no index, so it passes even when vertexCount is 0, where the comparisons
    // below would fail.
    if (!count)
        return true;
    const uint32_t size = indexSize(type);
    std::optional<uint32_t>& whole = m_wholeMax[typeSlot(type)];
    // The division drops trailing bytes that make no full index: 7 bytes read as UNSIGNED_SHORT
    // give 3 indices. A type outside the three would make `size` 0 and divide by zero.
    if (!whole)
        whole = scan(type, m_indices.data(), m_indices.size() / size);
    if (*whole < vertexCount)
        return true;
    // Keeps the maximum, not the verdict, so vertexCount is no part of the key. With shorts 0, 1,
    // 2, 900 and vertexCount 100, the whole maximum 900 fails, but a draw of the first three scans
    // to 2 and passes.
    if (!m_lastRange || m_lastRange->type != type || m_lastRange->offset != offset || m_lastRange->count != count)
        m_lastRange = RangeMax { type, offset, count, scan(type, m_indices.data() + offset, count) };
    return m_lastRange->max < vertexCount;
}

void WebGLBuffer::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, webGLScriptClass(WebGLScriptClass::Buffer), this);
}

} // namespace vorel
