// BitmapNode: shows one region of one bitmap data, stretched to its size,
// tiled or clipped, optionally cut into nine slices by a scale-9 grid. While
// on stage its id is in the bitmap data's list of users, so that disposing the
// bitmap data marks it dirty. Main thread only.
#pragma once

#include "rt2/render2d/displaylist/BitmapDataRecord.h"
#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/TextureRegion.h"

#include <vector>

namespace vorel {

class BitmapNode final : public DisplayNode {
public:
    // 0 scale, 1 repeat, 2 clip.
    enum FillMode : int32_t { Scale = 0, Repeat = 1, Clip = 2 };

    BitmapNode();
    // Leaves the bitmap data's users when on stage.
    ~BitmapNode() override;

    void setWidth(float width) override;
    void setHeight(float height) override;
    // The explicit size, or with bitmap data and an explicit size of −1 the
    // region's texture size; never NaN or infinite.
    float getWidth() const override;
    float getHeight() const override;
    void onAddToStage() override;
    void onRemoveFromStage() override;
    // 0, 0, getWidth(), getHeight().
    void measureContentBounds(DisplayRect& rect) override;

    // Replaces the bitmap data (empty for none); moves the users entry while on stage.
    void setTexture(BitmapDataRefPtr bitmapData);
    void setRegion(const TextureRegion& region) { m_region = region; }
    // A negative width or height removes the grid.
    void setScale9Grid(const DisplayRect& grid);
    void setBitmapFillMode(int32_t mode);
    void setSmoothing(bool smoothing) { m_smoothing = smoothing; }
    // Rebuilds `slices` from the region, the size and the grid.
    void updateScale9Slices();
    void clearGridDirty() { m_gridDirty = false; }

    const BitmapDataRefPtr& bitmapData() const { return m_bitmapData; }
    const TextureRegion& region() const { return m_region; }
    const DisplayRect& grid() const { return m_grid; }
    bool hasGrid() const { return m_hasGrid; }
    bool isSmoothing() const { return m_smoothing; }
    // Ten values per slice: source x, y, width, height, destination x, y,
    // width, height, source width, source height.
    const std::vector<float>& slices() const { return m_slices; }
    bool isGridDirty() const { return m_gridDirty; }
    int32_t sliceCount() const { return m_sliceCount; }
    int32_t fillMode() const { return m_fillMode; }

private:
    BitmapDataRefPtr m_bitmapData;
    TextureRegion m_region;
    DisplayRect m_grid;
    bool m_hasGrid { false };
    bool m_smoothing { true };
    std::vector<float> m_slices;
    bool m_gridDirty { true };
    int32_t m_sliceCount { 0 };
    int32_t m_fillMode { Scale };
};

} // namespace vorel
