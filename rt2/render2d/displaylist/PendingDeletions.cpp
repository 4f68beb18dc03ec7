// The four deletion passes. Each list is taken before its pass, so a deletion
// that queues something else (a node's cache queueing its render target) lands
// in the list of the next pass or the next run instead of one being walked.
#include "rt2/render2d/displaylist/PendingDeletions.h"

#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/FilterTable.h"

#include <algorithm>
#include <utility>

namespace vorel {

bool PendingDeletions::hasNode(uint32_t nodeId) const
{
    return std::find(m_nodeIds.begin(), m_nodeIds.end(), nodeId) != m_nodeIds.end();
}

bool PendingDeletions::hasFilter(uint32_t filterId) const
{
    return std::find(m_filterIds.begin(), m_filterIds.end(), filterId) != m_filterIds.end();
}

void PendingDeletions::run()
{
    for (const BitmapDataRefPtr& ref : std::exchange(m_bitmapData, {})) {
        if (BitmapDataRecord* record = ref.record())
            m_holder.bitmapDataTable().dispose(record->id());
    }
    for (uint32_t nodeId : std::exchange(m_nodeIds, {}))
        m_holder.deleteNode(nodeId);
    for (uint32_t filterId : std::exchange(m_filterIds, {}))
        FilterTable::deleteFilter(filterId);
    if (m_deleteRenderTarget) {
        for (uint32_t renderTargetId : std::exchange(m_renderTargetIds, {}))
            m_deleteRenderTarget(renderTargetId);
    }
}

} // namespace vorel
