// Bitmap batches: one DrawQuad per ten values the script sent.
#include "rt2/render2d/displaylist/BitmapBatchNode.h"

namespace vorel {

void BitmapBatchNode::measureContentBounds(DisplayRect& rect)
{
    // The explicit size may be NaN or infinite, which would spread into every union of bounds
    // above this node.
    rect = { 0, 0, finiteOrZero(explicitWidth()), finiteOrZero(explicitHeight()) };
    if (!m_entries.empty()) {
        rect.x = finiteOrZero(m_entries.back().destinationX);
        rect.y = finiteOrZero(m_entries.back().destinationY);
    }
}

void BitmapBatchNode::setDataToBitmapNode(BitmapDataRefPtr bitmapData, std::span<const float> values)
{
    // Cleared before the record is looked up, so a disposed bitmap data leaves an empty batch and
    // not the old quads.
    m_entries.clear();
    markDirty(true);
    m_bitmapData = std::move(bitmapData);
    BitmapDataRecord* record = m_bitmapData.record();
    if (!record)
        return;
    m_entries.reserve(values.size() / 10);
    // The bound drops an incomplete tail: 25 values give two entries and the last five are
    // ignored.
    for (size_t i = 0; i + 10 <= values.size(); i += 10) {
        const float* v = &values[i];
        m_entries.push_back({ record->id(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9] });
        markDirty(true);
    }
}

} // namespace vorel
