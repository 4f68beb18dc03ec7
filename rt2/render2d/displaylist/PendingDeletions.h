// PendingDeletions: what script objects let go of during a frame, deleted
// only after the next render, so that render commands already written never
// point to freed records. Run by the renderer at the end of each render and by
// the holder's destructor. Main thread only.
#pragma once

#include "rt2/render2d/displaylist/BitmapDataRecord.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vorel {

class DisplayListHolder;

class PendingDeletions {
public:
    using RenderTargetDeleter = std::function<void(uint32_t renderTargetId)>;

    explicit PendingDeletions(DisplayListHolder& holder)
        : m_holder(holder)
    {
    }

    void queueBitmapData(BitmapDataRefPtr ref) { m_bitmapData.push_back(std::move(ref)); }
    void queueNode(uint32_t nodeId) { m_nodeIds.push_back(nodeId); }
    void queueFilter(uint32_t filterId) { m_filterIds.push_back(filterId); }
    void queueRenderTarget(uint32_t renderTargetId) { m_renderTargetIds.push_back(renderTargetId); }
    bool hasNode(uint32_t nodeId) const;
    bool hasFilter(uint32_t filterId) const;

    // How render targets are destroyed; set by whoever owns them (the renderer).
    // Until one is set, queued render-target ids wait.
    void setRenderTargetDeleter(RenderTargetDeleter deleter) { m_deleteRenderTarget = std::move(deleter); }

    // Disposes queued bitmap data whose record still exists, then deletes the
    // queued nodes, filters and render targets, in that order, emptying each list.
    void run();

private:
    DisplayListHolder& m_holder;
    std::vector<BitmapDataRefPtr> m_bitmapData;
    std::vector<uint32_t> m_nodeIds;
    std::vector<uint32_t> m_filterIds;
    std::vector<uint32_t> m_renderTargetIds;
    RenderTargetDeleter m_deleteRenderTarget;
};

} // namespace vorel
