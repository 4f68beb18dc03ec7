// Frame building: the vertex producers with their upload ranges and the rule
// that executes a full frame part-way through the traversal. Vertex numbers
// restart at 0 in every upload range; rangeWords counts the range's words
// from 1, so the range's first vertex is number (rangeWords - 1) / 5 = 0.
#include "rt2/render2d/displaylist/Renderer.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vorel {

namespace {

Renderer* s_current = nullptr;

// The mesh index as a vertex number below `vertexCount`, or -1.
int64_t meshIndex(float value, size_t vertexCount)
{
    if (!(value >= 0) || value >= float(vertexCount) || value != std::trunc(value))
        return -1;
    return int64_t(value);
}

} // namespace

Renderer::Renderer()
    : m_vertices(std::make_unique<uint32_t[]>(size_t(vertexWords)))
    , m_indices(std::make_unique<uint16_t[]>(size_t(indexEntries)))
{
    VOREL_ASSERT_MAIN_THREAD();
    s_current = this;
}

Renderer::~Renderer()
{
    if (s_current == this)
        s_current = nullptr;
}

Renderer* Renderer::current()
{
    VOREL_ASSERT_MAIN_THREAD();
    return s_current;
}

void Renderer::clear()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_commands.writeClear();
}

void Renderer::begin()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_commands.reset();
    m_vertexPos = 1;
    m_rangeWords = 1;
    m_indexPos = 1;
    m_frameWords = 1;
    m_frameIndices = 1;
    m_commands.writeIndexMode();
    m_commands.openUploadRange(m_vertexPos, m_indexPos);
}

void Renderer::finish()
{
    VOREL_ASSERT_MAIN_THREAD();
    closeFrame();
    finishPass(FramePass::Last);
}

void Renderer::resize(float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_screenTarget)
        return;
    m_screenTarget->width = width;
    m_screenTarget->height = height;
}

void Renderer::init()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_screenTarget = std::make_unique<DrawTarget>();
    m_currentTarget = m_screenTarget.get();
}

void Renderer::finishPass(FramePass) { }

void Renderer::closeFrame()
{
    m_commands.closeUploadRange(m_vertexPos, m_indexPos);
    m_vertices[0] = std::bit_cast<uint32_t>(float(m_vertexPos - 1) / float(wordsPerVertex));
    m_indices[0] = uint16_t((m_indexPos - 1) / 3);
}

void Renderer::splitFrame()
{
    closeFrame();
    // Before: a split ran the frame's deferred deletions too, which could
    // delete nodes whose child lists the traversal is walking. Now only the
    // frame's last pass runs them. Pinned by
    // RenderCommandTest.FullFrameRunsInPartsAndDeletesOnlyAfterTheLast.
    finishPass(FramePass::Part);
    begin();
}

uint32_t Renderer::vertexColor() const
{
    const DrawTarget& target = *m_currentTarget;
    const float alpha = std::clamp(target.alpha, 0.0f, 1.0f); // NaN stays NaN
    const uint32_t a = alpha == alpha ? uint32_t(alpha * 255 + 0.5f) : 0;
    const uint32_t tint = target.tint & 0xFFFFFF;
    if (a >= 255)
        return tint | 0xFF000000u;
    uint32_t color = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t t = ((tint >> shift) & 0xFF) * a + 128;
        color |= ((t + (t >> 8)) >> 8) << shift;
    }
    return color;
}

DrawMatrix Renderer::quadMatrix(
    float sourceWidth, float sourceHeight, float destX, float destY, float destWidth, float destHeight) const
{
    DrawMatrix m = m_currentTarget->matrix;
    if (m_offsetX != 0 || m_offsetY != 0) {
        m.tx += m.a * m_offsetX + m.c * m_offsetY;
        m.ty += m.b * m_offsetX + m.d * m_offsetY;
    }
    if (destX != 0 || destY != 0) {
        m.tx += m.a * destX + m.c * destY;
        m.ty += m.b * destX + m.d * destY;
    }
    const float scaleX = destWidth / sourceWidth;
    if (scaleX != 1) {
        m.a *= scaleX;
        m.b *= scaleX;
    }
    const float scaleY = destHeight / sourceHeight;
    if (scaleY != 1) {
        m.c *= scaleY;
        m.d *= scaleY;
    }
    return m;
}

void Renderer::putVertex(float x, float y, float u, float v, uint32_t color)
{
    uint32_t* vertex = m_vertices.get() + m_vertexPos;
    vertex[0] = std::bit_cast<uint32_t>(x);
    vertex[1] = std::bit_cast<uint32_t>(y);
    vertex[2] = std::bit_cast<uint32_t>(u);
    vertex[3] = std::bit_cast<uint32_t>(v);
    vertex[4] = color;
    m_vertexPos += wordsPerVertex;
}

void Renderer::pushQuad(bool rotated, float sourceX, float sourceY, float sourceWidth, float sourceHeight, float destX,
    float destY, float destWidth, float destHeight, float textureWidth, float textureHeight)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_rangeWords > m_maxQuadsPerRange * wordsPerQuad) {
        m_rangeWords = 1;
        m_commands.openUploadRange(m_vertexPos, m_indexPos);
    }
    if (m_frameWords > quadSplitWords || m_frameIndices > quadSplitIndices)
        splitFrame();

    const uint32_t color = vertexColor();
    const DrawMatrix m = quadMatrix(sourceWidth, sourceHeight, destX, destY, destWidth, destHeight);
    const float uMin = sourceX / textureWidth;
    const float vMin = sourceY / textureHeight;
    const float uMax = uMin + (rotated ? sourceHeight : sourceWidth) / textureWidth;
    const float vMax = vMin + (rotated ? sourceWidth : sourceHeight) / textureHeight;

    const float x0 = m.tx;
    const float y0 = m.ty;
    const float x1 = x0 + sourceWidth * m.a;
    const float y1 = y0 + sourceWidth * m.b;
    const float x2 = x1 + sourceHeight * m.c;
    const float y2 = y1 + sourceHeight * m.d;
    const float x3 = x0 + sourceHeight * m.c;
    const float y3 = y0 + sourceHeight * m.d;
    if (!rotated) {
        putVertex(x0, y0, uMin, vMin, color);
        putVertex(x1, y1, uMax, vMin, color);
        putVertex(x2, y2, uMax, vMax, color);
        putVertex(x3, y3, uMin, vMax, color);
    } else {
        putVertex(x0, y0, uMax, vMin, color);
        putVertex(x1, y1, uMax, vMax, color);
        putVertex(x2, y2, uMin, vMax, color);
        putVertex(x3, y3, uMin, vMin, color);
    }

    m_rangeWords += wordsPerQuad;
    const int32_t n = m_rangeWords / wordsPerVertex;
    uint16_t* index = m_indices.get() + m_indexPos;
    index[0] = uint16_t(n - 4);
    index[1] = uint16_t(n - 3);
    index[2] = uint16_t(n - 2);
    index[3] = uint16_t(n - 4);
    index[4] = uint16_t(n - 2);
    index[5] = uint16_t(n - 1);
    m_indexPos += 6;
    m_frameWords += wordsPerQuad;
    m_frameIndices += 6;
}

bool Renderer::pushMesh(std::span<const float> uvs, std::span<const float> vertices, std::span<const float> indices,
    bool rotated, float sourceX, float sourceY, float sourceWidth, float sourceHeight, float destX, float destY,
    float destWidth, float destHeight, float textureWidth, float textureHeight)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Before: the vertex count came from the vertex list alone while only the
    // pairs present in both lists were written, so later quads of the range
    // took the wrong vertex numbers. Now the mesh is the pairs of both lists.
    const size_t pairs = std::min(uvs.size(), vertices.size()) / 2;
    // Before: a mesh larger than an empty frame was written past the ends of
    // the arrays. Now it is skipped with a warning. Pinned by
    // RenderCommandTest.MeshIndicesAreChecked.
    const size_t framePairs = size_t(vertexWords - 1) / wordsPerVertex;
    if (pairs > framePairs || indices.size() > size_t(indexEntries - 1)) {
        log(LogLevel::Warning, "mesh of %zu vertices and %zu indices does not fit into a frame: not drawn", pairs,
            indices.size());
        return false;
    }
    // Before: indices were converted unchecked, so a negative, fractional,
    // NaN or too large one drew a vertex of another mesh (or GL refused the
    // whole range). Now such a mesh draws nothing.
    for (const float value : indices) {
        if (meshIndex(value, pairs) < 0) {
            log(LogLevel::Warning, "mesh index %g is not a vertex of the mesh (%zu vertices): not drawn", double(value),
                pairs);
            return false;
        }
    }

    const int32_t words = int32_t(pairs) * wordsPerVertex;
    const int32_t indexCount = int32_t(indices.size());
    if (m_rangeWords + words > m_maxQuadsPerRange * wordsPerQuad) {
        m_rangeWords = 1;
        m_commands.openUploadRange(m_vertexPos, m_indexPos);
    }
    if (m_frameWords > vertexWords - words || m_frameIndices > indexEntries - indexCount)
        splitFrame();

    const uint32_t color = vertexColor();
    const DrawMatrix m = quadMatrix(sourceWidth, sourceHeight, destX, destY, destWidth, destHeight);
    for (size_t i = 0; i < pairs; ++i) {
        const float x = vertices[2 * i];
        const float y = vertices[2 * i + 1];
        const float u = uvs[2 * i];
        const float v = uvs[2 * i + 1];
        const float positionX = m.tx + m.a * x + m.c * y;
        const float positionY = m.ty + m.b * x + m.d * y;
        if (!rotated)
            putVertex(positionX, positionY, (u * sourceWidth + sourceX) / textureWidth,
                (v * sourceHeight + sourceY) / textureHeight, color);
        else
            putVertex(positionX, positionY, ((1 - v) * sourceHeight + sourceX) / textureWidth,
                (u * sourceWidth + sourceY) / textureHeight, color);
    }

    const int32_t base = m_rangeWords / wordsPerVertex;
    uint16_t* index = m_indices.get() + m_indexPos;
    for (const float value : indices)
        *index++ = uint16_t(int64_t(value) + base);
    m_indexPos += indexCount;
    m_rangeWords += words;
    m_frameWords += words;
    m_frameIndices += indexCount;
    return true;
}

} // namespace vorel
