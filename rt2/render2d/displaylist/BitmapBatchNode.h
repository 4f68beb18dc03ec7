// BitmapBatchNode: many regions of one bitmap data drawn at once, one
// DrawQuad each. Main thread only.
#pragma once

#include "rt2/render2d/displaylist/BitmapDataRecord.h"
#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/DrawQuad.h"

#include <span>
#include <vector>

namespace vorel {

class BitmapBatchNode final : public DisplayNode {
public:
    BitmapBatchNode()
        : DisplayNode(NodeType::BitmapBatch)
    {
    }

    // x, y of the last entry's destination (0, 0 without entries), the explicit size.
    void measureContentBounds(DisplayRect& rect) override;

    // Replaces the bitmap data and the entries: each ten values of `values`
    // become one entry, none when the bitmap data has no record.
    // REQUIRES: values.size() is a multiple of 10.
    void setDataToBitmapNode(BitmapDataRefPtr bitmapData, std::span<const float> values);
    void setSmoothing(bool smoothing) { m_smoothing = smoothing; }

    const BitmapDataRefPtr& bitmapData() const { return m_bitmapData; }
    const std::vector<DrawQuad>& entries() const { return m_entries; }
    bool isSmoothing() const { return m_smoothing; }

private:
    BitmapDataRefPtr m_bitmapData;
    std::vector<DrawQuad> m_entries;
    bool m_smoothing { true };
};

} // namespace vorel
