// The render targets the traversal makes (cached bitmaps) live on the
// renderer's GL context and are deleted only after the frame that draws them.
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"
#include "rt2/render2d/displaylist/RenderTarget.h"

namespace vorel {

RenderTarget* OpenGLRenderer::newRenderTarget()
{
    if (!m_gl)
        return nullptr;
    // The table owns it from here: deleteRenderTarget destroys it.
    return new RenderTarget(*m_gl);
}

void OpenGLRenderer::retireRenderTarget(uint32_t id)
{
    if (m_holder)
        m_holder->pendingDeletions().queueRenderTarget(id);
    else
        deleteRenderTarget(id);
}

} // namespace vorel
