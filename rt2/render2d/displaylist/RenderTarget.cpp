// Render targets and their table. Every GL call goes through the renderer's
// WebGL context, so that the GL state cache stays true.
#include "rt2/render2d/displaylist/RenderTarget.h"

#include "rt2/base/HandleTable.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <optional>

namespace vorel {

namespace {

std::optional<HandleTable>& tableSlot()
{
    static std::optional<HandleTable> table { std::in_place };
    return table;
}

} // namespace

HandleTable& renderTargetTable()
{
    return *tableSlot();
}

RenderTarget* findRenderTarget(uint32_t id)
{
    return renderTargetTable().getAs<RenderTarget>(id);
}

void deleteRenderTarget(uint32_t id)
{
    RenderTarget* target = findRenderTarget(id);
    if (!target)
        return;
    if (RenderTargetOwner* owner = target->owner())
        owner->renderTargetDeleted();
    delete target;
}

void destroyAllRenderTargets()
{
    HandleTable& table = renderTargetTable();
    const uint64_t capacity = table.capacity();
    for (uint64_t id = 1; id <= capacity && table.liveCount(); ++id)
        deleteRenderTarget(uint32_t(id));
    tableSlot().emplace();
}

RenderTarget::RenderTarget(WebGLRenderingContext& context)
    : m_context(context)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_id = renderTargetTable().add(this);
}

RenderTarget::~RenderTarget()
{
    if (m_texture) {
        m_context.deleteTexture(m_texture.get());
        m_texture = {};
    }
    if (m_framebuffer) {
        m_context.deleteFramebuffer(m_framebuffer.get());
        m_framebuffer = {};
    }
    if (m_stencil) {
        m_context.deleteRenderbuffer(m_stencil.get());
        m_stencil = {};
    }
    renderTargetTable().remove(m_id);
}

void RenderTarget::resize(int32_t width, int32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    width = width ? width : 3;
    height = height ? height : 3;
    // Before: a size past the device's limit reached texImage2D, which failed
    // and left a target that draws nothing. Now it is clamped, with a warning.
    // Pinned by RenderTargetTest.ResizeClampsToTheTextureLimit.
    const int32_t limit = m_context.glContext() ? m_context.glContext()->maxTextureSize() : 0;
    if (limit > 0 && (width > limit || height > limit)) {
        log(LogLevel::Warning, "render target %u: size %d x %d clamped to the texture limit %d", m_id, width, height,
            limit);
        width = std::min(width, limit);
        height = std::min(height, limit);
    }
    // Negative sizes come only from arithmetic gone wrong upstream; GL would
    // refuse them, so they are taken as the smallest target.
    width = std::max(width, 1);
    height = std::max(height, 1);
    const bool changed = width != m_width || height != m_height;
    m_width = width;
    m_height = height;

    if (!m_texture) {
        createTexture();
        m_framebuffer = m_context.createFramebuffer();
        m_context.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.get());
        m_context.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture.get(), 0);
        return;
    }
    if (!changed)
        return;
    m_context.bindTexture(GL_TEXTURE_2D, m_texture.get());
    m_context.texImage2DUnchecked(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (m_stencil) {
        m_context.deleteRenderbuffer(m_stencil.get());
        m_stencil = {};
    }
}

void RenderTarget::createTexture()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_texture = m_context.createTexture();
    m_context.bindTexture(GL_TEXTURE_2D, m_texture.get());
    m_context.pixelStorei(unpackPremultiplyAlphaWebGL, 1);
    m_context.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_context.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_context.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_context.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_context.texImage2DUnchecked(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void RenderTarget::ensureStencil()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_framebuffer || m_stencil)
        return;
    m_context.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.get());
    m_stencil = m_context.createRenderbuffer();
    m_context.bindRenderbuffer(GL_RENDERBUFFER, m_stencil.get());
    m_context.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_STENCIL_OES, m_width, m_height);
    // Before: one DEPTH_STENCIL_ATTACHMENT, which exists only in ES 3 (Mesa
    // happens to give ES 3). ES 2.0 with OES_packed_depth_stencil attaches
    // the packed buffer at both points. Pinned by
    // RenderTargetTest.StencilIsAttachedAtDepthAndStencil.
    m_context.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_stencil.get());
    m_context.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencil.get());
}

} // namespace vorel
