// DrawTargetCache: the offscreen DrawTarget a node drawn with cacheAsBitmap
// keeps between frames. Its render target is owned by RenderTargetTable; the
// cache is told when the renderer deletes it, and otherwise hands it back to
// the renderer for deletion after the frame when the node lets the cache go.
// REQUIRES: main thread only.
#pragma once

#include "rt2/render2d/displaylist/DrawTarget.h"
#include "rt2/render2d/displaylist/NodeBitmapCache.h"
#include "rt2/render2d/displaylist/RenderTarget.h"

#include <memory>

namespace vorel {

class Renderer;

class DrawTargetCache final : public NodeBitmapCache, private RenderTargetOwner {
public:
    // `target` has a render target; `renderer` made it.
    DrawTargetCache(Renderer& renderer, std::unique_ptr<DrawTarget> target);
    ~DrawTargetCache() override;

    DrawTarget& target() const { return *m_target; }
    // Whether the render target still exists (the renderer may have gone).
    bool isLive() const { return m_target->target; }

private:
    void renderTargetDeleted() override;

    Renderer* m_renderer;
    std::unique_ptr<DrawTarget> m_target;
};

} // namespace vorel
