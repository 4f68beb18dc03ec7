#include "rt2/render2d/displaylist/DrawTargetCache.h"

#include "rt2/base/MainThread.h"
#include "rt2/render2d/displaylist/Renderer.h"

namespace vorel {

DrawTargetCache::DrawTargetCache(Renderer& renderer, std::unique_ptr<DrawTarget> target)
    : m_renderer(&renderer)
    , m_target(std::move(target))
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_target->target)
        m_target->target->setOwner(this);
}

DrawTargetCache::~DrawTargetCache()
{
    if (RenderTarget* target = m_target->target) {
        target->setOwner(nullptr);
        m_renderer->retireRenderTarget(m_target->targetId);
    }
}

void DrawTargetCache::renderTargetDeleted()
{
    // Deleted with the renderer (or its targets): nothing is left to hand back.
    m_target->target = nullptr;
    m_target->targetId = 0;
}

} // namespace vorel
