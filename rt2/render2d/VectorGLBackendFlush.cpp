// The flush of the vector backend: one upload of the frame's vertices and
// indices, then each recorded call's passes in order. Every pass sets the
// state it depends on; the backend's caches (texture, stencil mask and
// function, blend) are reset at the start and kept in step after code outside
// the backend (text uploads, image uploads) touched the texture binding.
#include "rt2/base/MainThread.h"
#include "rt2/render2d/VectorGLBackend.h"

#include "rt2/graphics/GLStateCache.h"
#include "rt2/render2d/ImageCmd.h"
#include "rt2/render2d/TextCmd.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <span>

namespace vorel {

void VectorGLBackend::setBlend(const std::array<GLenum, 4>& blend)
{
    if (blend == m_blend)
        return;
    GLStateCache::blendFuncSeparate(blend[0], blend[1], blend[2], blend[3]);
    m_blend = blend;
}

void VectorGLBackend::bindTexture(GLuint texture)
{
    if (texture == m_boundTexture)
        return;
    GLStateCache::bindTexture(GL_TEXTURE_2D, texture);
    m_boundTexture = texture;
}

void VectorGLBackend::setUniforms(int32_t block, GLuint texture, bool ellipses)
{
    const FragUniforms& uniforms = m_uniforms[size_t(block)];
    VectorGLProgram& program = m_programs.programFor(uniforms, ellipses);
    GLStateCache::useProgram(program.name());
    program.setView(m_viewSize, m_flushYDown);
    glUniform4fv(program.fragLocation(), FragUniforms::vec4Count, uniforms.values.data());
    bindTexture(texture);
}

void VectorGLBackend::setStencilMask(GLuint mask)
{
    if (mask == m_stencilMask)
        return;
    GLStateCache::stencilMask(mask);
    m_stencilMask = mask;
}

void VectorGLBackend::setStencilFunc(GLenum func, GLint ref, GLuint mask)
{
    if (func == m_stencilFunc && ref == m_stencilFuncRef && mask == m_stencilFuncMask)
        return;
    GLStateCache::stencilFunc(func, ref, mask);
    m_stencilFunc = func;
    m_stencilFuncRef = ref;
    m_stencilFuncMask = mask;
}

void VectorGLBackend::drawIndices(GLenum mode, int32_t first, int32_t count)
{
    if (count <= 0)
        return;
    const size_t indexSize = m_indexType == GL_UNSIGNED_INT ? 4 : 2;
    GLStateCache::drawElements(
        mode, count, m_indexType, reinterpret_cast<const void*>(uintptr_t(size_t(first) * indexSize)));
}

void VectorGLBackend::bindVertexArrays()
{
    GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
    GLStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer.get());
    GLStateCache::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    GLStateCache::vertexAttribPointer(
        1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(2 * sizeof(float)));
}

void VectorGLBackend::useArraySource(ArraySource source)
{
    if (source == m_arraySource)
        return;
    if (m_arraySource == ArraySource::ImageQuads)
        GLStateCache::disableVertexAttribArray(VectorGLProgram::alphaAttribute);
    switch (source) {
    case ArraySource::Paths:
        bindVertexArrays();
        break;
    case ArraySource::Texts:
        // The pointers are set per draw, at its first quad.
        GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_textVertexBuffer.get());
        GLStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer.get());
        break;
    case ArraySource::ImageQuads:
        // The pointers are set per call, at the call's first quad.
        GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_imageVertexBuffer.get());
        GLStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer.get());
        GLStateCache::enableVertexAttribArray(VectorGLProgram::alphaAttribute);
        break;
    }
    m_arraySource = source;
}

void VectorGLBackend::uploadImageQuads()
{
    if (m_imageVertices.empty())
        return;
    GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_imageVertexBuffer.get());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_imageVertices.size() * sizeof(ImageVertex)), m_imageVertices.data(),
        GL_STREAM_DRAW);
}

void VectorGLBackend::uploadTextQuads()
{
    if (m_textRecords.empty())
        return;
    m_textQuads.prepare(m_textRecords);
    checkError("text uploads");
    // The uploads bound their textures through the state cache.
    m_boundTexture = GLStateCache::boundTexture(0, GL_TEXTURE_2D);
    const std::vector<Vertex>& vertices = m_textQuads.vertices();
    GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_textVertexBuffer.get());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
}

void VectorGLBackend::uploadQuadIndices()
{
    int32_t longestRun = 0;
    for (const DrawCall& call : m_calls)
        if (call.type == CallType::Image || call.type == CallType::Text)
            longestRun = std::max(longestRun, call.quadCount);
    if (longestRun <= m_quadIndexCapacity)
        return;
    // The same two triangles per quad as a single image record draws.
    std::vector<uint16_t> indices;
    indices.reserve(size_t(longestRun) * 6);
    for (int32_t quad = 0; quad < longestRun; ++quad) {
        const auto base = uint16_t(quad * 4);
        for (uint16_t corner : { 2, 1, 0, 1, 2, 3 })
            indices.push_back(uint16_t(base + corner));
    }
    GLStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer.get());
    glBufferData(
        GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
    m_quadIndexCapacity = longestRun;
}

void VectorGLBackend::drawFill(const DrawCall& call)
{
    // Pass 1: winding counts of the fans into the stencil, colour writes off.
    GLStateCache::enable(GL_STENCIL_TEST);
    setStencilMask(0xff);
    setStencilFunc(GL_ALWAYS, 0, 0xff);
    GLStateCache::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    setUniforms(call.uniformBlock, 0);
    checkError("fill simple");
    GLStateCache::stencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    GLStateCache::stencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    GLStateCache::disable(GL_CULL_FACE);
    drawIndices(GL_TRIANGLES, call.fanFirst, call.fanCount);
    GLStateCache::enable(GL_CULL_FACE);
    // Pass 2: the anti-aliased fringes outside the shape.
    GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    setUniforms(call.uniformBlock + 1, call.texture);
    checkError("fill fill");
    if (edgeAntiAlias()) {
        setStencilFunc(GL_EQUAL, 0x00, 0xff);
        GLStateCache::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        drawIndices(GL_TRIANGLE_STRIP, call.stripFirst, call.stripCount);
    }
    // Pass 3: cover the bounds where the winding is not zero, clearing it as we go.
    setStencilFunc(GL_NOTEQUAL, 0x0, 0xff);
    GLStateCache::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    GLStateCache::drawArrays(GL_TRIANGLES, call.coverFirst, 6);
    GLStateCache::disable(GL_STENCIL_TEST);
}

void VectorGLBackend::drawConvexFill(const DrawCall& call)
{
    // Convex paths: their fans and half fringes, or ellipse quads, no stencil.
    setUniforms(call.uniformBlock, call.texture, call.ellipses);
    checkError("convex fill");
    drawIndices(GL_TRIANGLES, call.triangleFirst, call.triangleCount);
}

void VectorGLBackend::drawStroke(const DrawCall& call)
{
    if (!(m_flags & StencilStrokes)) {
        setUniforms(call.uniformBlock, call.texture);
        checkError("stroke fill");
        drawIndices(GL_TRIANGLE_STRIP, call.stripFirst, call.stripCount);
        return;
    }
    // Pass 1: the solid core, each pixel once (the stencil marks it).
    GLStateCache::enable(GL_STENCIL_TEST);
    setStencilMask(0xff);
    setStencilFunc(GL_EQUAL, 0x0, 0xff);
    GLStateCache::stencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    setUniforms(call.uniformBlock + 1, call.texture);
    checkError("stroke fill 0");
    drawIndices(GL_TRIANGLE_STRIP, call.stripFirst, call.stripCount);
    // Pass 2: the anti-aliased edges where the core did not draw.
    setUniforms(call.uniformBlock, call.texture);
    setStencilFunc(GL_EQUAL, 0x0, 0xff);
    GLStateCache::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawIndices(GL_TRIANGLE_STRIP, call.stripFirst, call.stripCount);
    // Pass 3: clear the stencil again, colour writes off.
    GLStateCache::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    setStencilFunc(GL_ALWAYS, 0x0, 0xff);
    GLStateCache::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    checkError("stroke fill 1");
    drawIndices(GL_TRIANGLE_STRIP, call.stripFirst, call.stripCount);
    GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLStateCache::disable(GL_STENCIL_TEST);
}

void VectorGLBackend::compositeClipLayer()
{
    if (!m_clipLayer || !m_clipLayer->active)
        return;
    // Drawing goes back to the target in every case: before, a clip with
    // nothing drawn inside left the layer bound, and what followed its
    // restore went into a layer that was never composited.
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
    if (!m_clipLayer->dirty || m_clipStack.empty())
        return;
    const DrawCall& top = m_clipStack.back();
    // Pass 1: the clip path's winding into the stencil.
    GLStateCache::enable(GL_STENCIL_TEST);
    setStencilMask(0xff);
    glClear(GL_STENCIL_BUFFER_BIT);
    setStencilFunc(GL_ALWAYS, 0, 0xff);
    GLStateCache::colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    setUniforms(top.uniformBlock, 0);
    GLStateCache::stencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    GLStateCache::stencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    GLStateCache::disable(GL_CULL_FACE);
    drawIndices(GL_TRIANGLES, top.fanFirst, top.fanCount);
    GLStateCache::enable(GL_CULL_FACE);
    // Pass 2: the layer onto the target inside the clip, clearing the stencil.
    GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    setStencilFunc(GL_NOTEQUAL, 0x0, 0xff);
    GLStateCache::stencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    FragUniforms& block = m_uniforms[size_t(top.uniformBlock)];
    block = FragUniforms();
    block.setStrokeThreshold(-1);
    block.values[27] = 1.0f;
    block.setShaderType(VectorShaderType::ImageRecord);
    setUniforms(top.uniformBlock, m_clipLayer->texture.get());
    GLStateCache::disable(GL_CULL_FACE);
    GLStateCache::drawArrays(GL_TRIANGLES, m_clipLayer->quadFirst, 6);
    GLStateCache::enable(GL_CULL_FACE);
    GLStateCache::disable(GL_STENCIL_TEST);
    m_clipLayer->dirty = false;
}

void VectorGLBackend::drawClipPush(const DrawCall& call)
{
    compositeClipLayer();
    m_clipStack.push_back(call);
    m_clipLayer->active = true;
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_clipLayer->framebuffer.get());
    GLStateCache::clearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    checkError("clip");
}

void VectorGLBackend::drawClipPop()
{
    compositeClipLayer();
    if (!m_clipLayer)
        return;
    if (!m_clipStack.empty()) {
        m_clipStack.pop_back();
        if (m_clipStack.empty())
            m_clipLayer->active = false;
    }
    if (m_clipLayer->active) {
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_clipLayer->framebuffer.get());
        GLStateCache::clearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
}

void VectorGLBackend::drawClear(const DrawCall& call)
{
    // The flush has turned the scissor off and every colour channel on.
    const auto& color = call.clearColor;
    GLStateCache::clearColor(color[0], color[1], color[2], color[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

void VectorGLBackend::drawText(const DrawCall& call)
{
    // One draw per stretch of the run's quads that share a texture (all of
    // them, unless the atlas filled up or a text needed a texture of its own),
    // in the run's order. Mirroring transforms turn quads over: no culling.
    GLStateCache::disable(GL_CULL_FACE);
    bool uniformsSet = false;
    const int32_t end = call.record + call.quadCount;
    for (int32_t first = call.record; first < end;) {
        const GLuint texture = m_textQuads.texture(size_t(first));
        int32_t count = 1;
        while (first + count < end && m_textQuads.texture(size_t(first + count)) == texture)
            ++count;
        if (texture) {
            if (!uniformsSet)
                setUniforms(call.uniformBlock, texture);
            uniformsSet = true;
            bindTexture(texture);
            const size_t at = size_t(first) * 4 * sizeof(Vertex);
            auto pointer = [at](size_t member) { return reinterpret_cast<const void*>(uintptr_t(at + member)); };
            GLStateCache::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), pointer(offsetof(Vertex, x)));
            GLStateCache::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), pointer(offsetof(Vertex, u)));
            GLStateCache::drawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        first += count;
    }
    GLStateCache::enable(GL_CULL_FACE);
    checkError("text quads");
}

void VectorGLBackend::drawImage(const DrawCall& call)
{
    std::unique_ptr<ImageCmd>& record = m_imageRecords[size_t(call.record)];
    if (!record)
        return;
    const GLuint texture = record->resolveTexture();
    // A first use of an image uploads it, binding through the state cache.
    m_boundTexture = GLStateCache::boundTexture(0, GL_TEXTURE_2D);
    // Before, an image that could not be decoded drew texture 0: an opaque
    // black quad. Now it draws nothing. Pinned by
    // Canvas2DImages.UndecodableImageDrawsNothing.
    if (!texture) {
        record.reset();
        return;
    }
    // One draw for the run: its quads from its first one on, with the shared
    // quad indices. Mirroring transforms turn quads over: no culling.
    setUniforms(call.uniformBlock, texture);
    const size_t first = size_t(call.quadFirst) * 4 * sizeof(ImageVertex);
    auto at = [first](size_t member) { return reinterpret_cast<const void*>(uintptr_t(first + member)); };
    GLStateCache::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImageVertex), at(offsetof(ImageVertex, x)));
    GLStateCache::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImageVertex), at(offsetof(ImageVertex, u)));
    GLStateCache::vertexAttribPointer(
        VectorGLProgram::alphaAttribute, 1, GL_FLOAT, GL_FALSE, sizeof(ImageVertex), at(offsetof(ImageVertex, alpha)));
    GLStateCache::disable(GL_CULL_FACE);
    GLStateCache::drawElements(GL_TRIANGLES, call.quadCount * 6, GL_UNSIGNED_SHORT, nullptr);
    GLStateCache::enable(GL_CULL_FACE);
    checkError("imageCmd");
    // A pixel upload's texture goes with its record.
    record.reset();
    m_boundTexture = GLStateCache::boundTexture(0, GL_TEXTURE_2D);
}

void VectorGLBackend::flush(bool yDown)
{
    VOREL_ASSERT_MAIN_THREAD();
    try {
        finalizeLastCall();
    } catch (const std::bad_alloc&) {
        // The last call has no indices: it is dropped.
        m_calls.pop_back();
    }
    if (!m_calls.empty()) {
        m_flushYDown = yDown;
        GLStateCache::enable(GL_CULL_FACE);
        GLStateCache::cullFace(GL_BACK);
        GLenum frontFace = m_frontFace;
        if (yDown)
            frontFace = frontFace == GL_CW ? GL_CCW : GL_CW;
        GLStateCache::frontFace(frontFace);
        GLStateCache::enable(GL_BLEND);
        GLStateCache::disable(GL_DEPTH_TEST);
        GLStateCache::disable(GL_SCISSOR_TEST);
        GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLStateCache::stencilMask(0xffffffff);
        GLStateCache::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        GLStateCache::stencilFunc(GL_ALWAYS, 0, 0xffffffff);
        GLStateCache::activeTexture(GL_TEXTURE0);
        GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
        m_boundTexture = 0;
        m_stencilMask = 0xffffffff;
        m_stencilFunc = GL_ALWAYS;
        m_stencilFuncRef = 0;
        m_stencilFuncMask = 0xffffffff;
        m_blend.fill(GL_INVALID_ENUM);

        // One upload of the frame's vertices and indices, one of its image
        // quads, and one of its texts (their atlas and their quads).
        uploadImageQuads();
        uploadTextQuads();
        uploadQuadIndices();
        GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
        glBufferData(
            GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(), GL_STREAM_DRAW);
        GLStateCache::enableVertexAttribArray(0);
        GLStateCache::enableVertexAttribArray(1);
        GLStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer.get());
        bindVertexArrays();
        if (m_indexType == GL_UNSIGNED_INT) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_indices.size() * sizeof(uint32_t)), m_indices.data(),
                GL_STREAM_DRAW);
        } else {
            // Every index is below 65,536: recording refused what would pass it.
            m_shortIndices.assign(m_indices.begin(), m_indices.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_shortIndices.size() * sizeof(uint16_t)),
                m_shortIndices.data(), GL_STREAM_DRAW);
        }
        m_arraySource = ArraySource::Paths;

        // What the last clear covers is not drawn: no clip was in force
        // at it, so the calls before it push and pop their clips in pairs.
        const auto lastClear = std::find_if(
            m_calls.rbegin(), m_calls.rend(), [](const DrawCall& call) { return call.type == CallType::Clear; });
        const auto firstDrawn = lastClear == m_calls.rend() ? m_calls.begin() : std::prev(lastClear.base());
        for (const DrawCall& call : std::span(firstDrawn, m_calls.end())) {
            if (call.type != CallType::ClipPop && call.type != CallType::Clear)
                setBlend(call.blend);
            switch (call.type) {
            case CallType::Text:
                useArraySource(ArraySource::Texts);
                break;
            case CallType::Image:
                useArraySource(ArraySource::ImageQuads);
                break;
            default:
                useArraySource(ArraySource::Paths);
                break;
            }
            switch (call.type) {
            case CallType::Fill:
                drawFill(call);
                break;
            case CallType::ConvexFill:
                drawConvexFill(call);
                break;
            case CallType::Stroke:
                drawStroke(call);
                break;
            case CallType::ClipPush:
                drawClipPush(call);
                break;
            case CallType::ClipPop:
                drawClipPop();
                break;
            case CallType::Text:
                drawText(call);
                break;
            case CallType::Image:
                drawImage(call);
                break;
            case CallType::Clear:
                drawClear(call);
                break;
            }
            if (m_clipLayer && m_clipLayer->active && call.type != CallType::ClipPush && call.type != CallType::ClipPop)
                m_clipLayer->dirty = true;
        }
        useArraySource(ArraySource::Paths);
        compositeClipLayer();
        checkError("after draw");

        GLStateCache::disableVertexAttribArray(0);
        GLStateCache::disableVertexAttribArray(1);
        GLStateCache::disable(GL_CULL_FACE);
        GLStateCache::bindBuffer(GL_ARRAY_BUFFER, 0);
        GLStateCache::useProgram(0);
        if (m_boundTexture)
            GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    }
    resetFrame();
}

void VectorGLBackend::resetFrame()
{
    m_calls.clear();
    m_paths.clear();
    m_vertices.clear();
    m_indices.clear();
    m_uniforms.clear();
    m_clipStack.clear();
    m_textRecords.clear();
    m_imageRecords.clear();
    m_imageVertices.clear();
    m_retiredTextures.clear();
    if (m_clipLayer) {
        m_clipLayer->quadFirst = -1;
        m_clipLayer->active = false;
        m_clipLayer->dirty = false;
    }
}

} // namespace vorel
