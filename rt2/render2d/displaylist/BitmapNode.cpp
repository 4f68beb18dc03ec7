// Bitmap nodes: their bitmap data and users entry, their size, and the nine
// slices of a scale-9 grid (fixed corners, stretched edges and centre).
#include "rt2/render2d/displaylist/BitmapNode.h"

namespace vorel {

BitmapNode::BitmapNode()
    : DisplayNode(NodeType::Bitmap)
{
    // −1 stands for "no explicit size" and makes getWidth() and getHeight() fall back to the
    // region's texture size.
    setExplicitSize(-1, -1);
    // Nine slices of ten values each; clear() keeps the capacity, so rebuilding the slices does
    // not allocate.
    m_slices.reserve(90);
}

BitmapNode::~BitmapNode()
{
    // The record is null once disposed, and off stage the entry has already been taken out.
    if (BitmapDataRecord* record = m_bitmapData.record(); record && isOnStage())
        record->removeUser(id());
}

void BitmapNode::setWidth(float width)
{
    DisplayNode::setWidth(width);
    // Slices depend on the size. The flag stays set until clearGridDirty() is called;
    // updateScale9Slices() does not reset it.
    m_gridDirty = true;
}

void BitmapNode::setHeight(float height)
{
    DisplayNode::setHeight(height);
    m_gridDirty = true;
}

float BitmapNode::getWidth() const
{
    const float width = explicitWidth();
    // Only exactly −1 falls through. NaN compares unequal to −1, so it ends here and becomes 0.
    if (width != -1)
        return finiteOrZero(width);
    return m_bitmapData.record() ? finiteOrZero(m_region.textureWidth) : 0;
}

float BitmapNode::getHeight() const
{
    const float height = explicitHeight();
    if (height != -1)
        return finiteOrZero(height);
    return m_bitmapData.record() ? finiteOrZero(m_region.textureHeight) : 0;
}

void BitmapNode::onAddToStage()
{
    DisplayNode::onAddToStage();
    // Each call adds another entry, so every add to the stage needs one matching removal.
    if (BitmapDataRecord* record = m_bitmapData.record())
        record->addUser(id());
}

void BitmapNode::onRemoveFromStage()
{
    DisplayNode::onRemoveFromStage();
    if (BitmapDataRecord* record = m_bitmapData.record())
        record->removeUser(id());
}

void BitmapNode::measureContentBounds(DisplayRect& rect)
{
    rect = { 0, 0, getWidth(), getHeight() };
}

void BitmapNode::setTexture(BitmapDataRefPtr bitmapData)
{
    BitmapDataRecord* current = m_bitmapData.record();
    // Without a current record the link is replaced even if the new one has no record either,
    // which lets go of a link to a disposed record. Setting the same record again leaves the users
    // list alone but still asks for a redraw.
    if (!current || current != bitmapData.record()) {
        // Read before the move, which leaves bitmapData empty. `current` stays usable after its
        // link is released, because the table owns the records and the link does not.
        BitmapDataRecord* next = bitmapData.record();
        m_bitmapData = std::move(bitmapData);
        if (isOnStage()) {
            if (current)
                current->removeUser(id());
            if (next)
                next->addUser(id());
        }
    }
    markDirty(true);
    m_gridDirty = true;
}

void BitmapNode::setScale9Grid(const DisplayRect& grid)
{
    if (grid.width < 0 || grid.height < 0) {
        m_hasGrid = false;
    } else {
        m_grid = grid;
        m_hasGrid = true;
    }
    markDirty(true);
    m_gridDirty = true;
}

void BitmapNode::setBitmapFillMode(int32_t mode)
{
    m_fillMode = mode;
    // The slices do not depend on the fill mode, so the grid is not marked.
    markDirty(false);
}

void BitmapNode::updateScale9Slices()
{
    // Slices are rebuilt from nothing, whether or not hasGrid() is true; that test is left to the
    // caller.
    m_sliceCount = 0;
    m_slices.clear();
    const TextureRegion& r = m_region;
    // Margins trimmed from the texture keep their size and only the bitmap part stretches. With a
    // texture width of 100, a bitmap width of 90 and a node width of 200, 190 pixels are left to
    // fill.
    const float width = getWidth() - (r.textureWidth - r.bitmapWidth);
    const float height = getHeight() - (r.textureHeight - r.bitmapHeight);
    const float left = m_grid.x - r.offsetX;
    const float top = m_grid.y - r.offsetY;

    // A zero-sized grid still keeps a one-pixel centre; when it lies at or past
    // the far edge, the fixed part before it gives that pixel up.
    float gridHeight = m_grid.height, sourceTop = top;
    if (gridHeight == 0) {
        gridHeight = 1;
        // For a bitmap 20 high and top = 20, sourceTop becomes 19 and bottom 20 − 19 − 1 = 0, so
        // the bottom row drops out below.
        if (top >= r.bitmapHeight)
            sourceTop = top - 1;
    }
    float gridWidth = m_grid.width, sourceLeft = left;
    if (gridWidth == 0) {
        gridWidth = 1;
        if (left >= r.bitmapWidth)
            sourceLeft = left - 1;
    }
    const float right = r.bitmapWidth - sourceLeft - gridWidth;
    const float bottom = r.bitmapHeight - sourceTop - gridHeight;

    auto addSlice = [this, &r](float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh) {
        m_slices.insert(m_slices.end(), { sx, sy, sw, sh, dx, dy, dw, dh, r.sourceWidth, r.sourceHeight });
        ++m_sliceCount;
    };

    // The fixed parts do not fit, for example 25 + 25 in a width of 40, so the whole bitmap is
    // squeezed into one slice.
    if (sourceTop + bottom > height || sourceLeft + right > width) {
        addSlice(r.bitmapX, r.bitmapY, r.bitmapWidth, r.bitmapHeight, r.offsetX, r.offsetY, width, height);
        return;
    }

    struct Span {
        float source, sourceSize, destination, destinationSize;
    };
    const Span rows[3] = {
        { r.bitmapY, sourceTop, r.offsetY, top },
        { r.bitmapY + sourceTop, gridHeight, r.offsetY + top, (height - top) - bottom },
        { r.bitmapY + sourceTop + gridHeight, bottom, r.offsetY + height - bottom, bottom },
    };
    // With the widths above, offsetX 5 and a grid at x = 30 of width 40, left and right are both
    // 25. The destinations are then 5 to 30, 30 to 170 and 170 to 195, which leaves the 5-pixel
    // margin on the right free.
    const Span columns[3] = {
        { r.bitmapX, sourceLeft, r.offsetX, left },
        { r.bitmapX + sourceLeft, gridWidth, r.offsetX + left, (width - left) - right },
        { r.bitmapX + sourceLeft + gridWidth, right, r.offsetX + width - right, right },
    };
    for (const Span& row : rows) {
        // Written as a negation so that NaN is skipped along with zero and negative sizes. A grid
        // touching an edge therefore gives fewer than nine slices, and sliceCount() has to be
        // read.
        if (!(row.sourceSize > 0))
            continue;
        for (const Span& column : columns) {
            if (!(column.sourceSize > 0))
                continue;
            addSlice(column.source, row.source, column.sourceSize, row.sourceSize, column.destination, row.destination,
                column.destinationSize, row.destinationSize);
        }
    }
}

} // namespace vorel
