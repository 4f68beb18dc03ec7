// The shared part of every display-list node: transform setters and their
// matrices, masks, filters, dirty marking, bounds and the unlinking that
// destruction does. Setters store what scripts send; matrices are rebuilt
// lazily from scale and skew the next time they are read.
#include "rt2/render2d/displaylist/DisplayNode.h"

#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/NodeTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorel {

static constexpr float degreesToRadians = 0.017453292f;
static constexpr float fullTurn = 6.2831855f;

// `degrees` reduced into −180..180.
static float reduceDegrees(float degrees)
{
    // fmod keeps the sign of its input and gives a value between −360 and 360, so one correction
    // is enough: 270 becomes −90 and −200 becomes 160. Exactly 180 and −180 stay as they are.
    float reduced = std::fmod(degrees, 360.0f);
    if (reduced > 180)
        reduced -= 360;
    else if (reduced < -180)
        reduced += 360;
    return reduced;
}

// Registration happens before the derived constructor runs; from then until the destructor the id
// resolves to this node.
DisplayNode::DisplayNode(NodeType type)
    : m_type(type)
    , m_id(NodeTable::add(this))
{
}

DisplayNode::~DisplayNode()
{
    // The id stops resolving before any link is undone, so nothing can look up a node that is
    // partly destroyed.
    NodeTable::remove(m_id);
    if (m_mask) {
        // m_mask and m_maskedBy are two ends of one link. Both ends are cleared, or the surviving
        // node would keep a dangling pointer.
        m_mask->m_maskedBy = nullptr;
        m_mask = nullptr;
    }
    if (m_maskedBy) {
        m_maskedBy->m_mask = nullptr;
        m_maskedBy = nullptr;
    }
    // The derived part is already gone here, so any virtual call made on this node during removal
    // runs the DisplayNode version.
    if (m_parent)
        m_parent->removeChild(*this);
}

void DisplayNode::setMatrix(float a, float b, float c, float d, float tx, float ty)
{
    // The matrix is kept as sent and marked current, so getLocalMatrix() returns these values
    // until a scale, skew or rotation setter asks for a rebuild from the parts derived below.
    m_localMatrix = { a, b, c, d, tx, ty };
    m_x = tx;
    m_y = ty;
    m_matrixDirty = false;
    m_hasTransform = !m_localMatrix.hasIdentityLinearPart();

    const float determinant = a * d - b * c;
    // An axis without shear keeps its signed value; otherwise the scale is the axis length with
    // the determinant's sign. For a = 0, b = 2, c = −2, d = 0 the determinant is 4, so both scales
    // are 2 and both skews come out as 90 degrees.
    m_scaleX = b == 0 ? a : std::copysign(std::sqrt(a * a + b * b), determinant < 0 ? -1.0f : 1.0f);
    m_scaleY = c == 0 ? d : std::copysign(std::sqrt(c * c + d * d), determinant < 0 ? -1.0f : 1.0f);
    const float halfPi = std::numbers::pi_v<float> / 2;
    m_skewXRadians = d >= 0 ? std::atan2(d, c) - halfPi : std::atan2(d, c) + halfPi;
    m_skewYRadians = std::atan2(b, a);
    if (a < 0)
        m_skewYRadians -= std::numbers::pi_v<float>;
    m_skewX = reduceDegrees(m_skewXRadians * 180 / std::numbers::pi_v<float>);
    m_skewY = reduceDegrees(m_skewYRadians * 180 / std::numbers::pi_v<float>);
    // setRotation() works from the difference to this value, so it has to match the skew just
    // derived.
    m_rotation = m_skewY;
}

void DisplayNode::setWidth(float width)
{
    m_explicitWidth = width;
    markDirty(true);
}

void DisplayNode::setHeight(float height)
{
    m_explicitHeight = height;
    markDirty(true);
}

float DisplayNode::getWidth() const
{
    return finiteOrZero(m_explicitWidth);
}

float DisplayNode::getHeight() const
{
    return finiteOrZero(m_explicitHeight);
}

void DisplayNode::setZIndex(float zIndex)
{
    m_zIndex = zIndex;
    // The order is redone at once, but only under a parent that sorts its children; elsewhere the
    // value is just stored.
    if (m_parent && m_parent->isSortableChildren() && !m_parent->children().empty())
        m_parent->sortChildren();
}

void DisplayNode::setSortableChildren(bool sortable)
{
    // Sets the flag only; children already present are not reordered here.
    m_sortableChildren = sortable;
}

void DisplayNode::onAddToStage()
{
    m_onStage = true;
}

void DisplayNode::onRemoveFromStage()
{
    m_onStage = false;
}

// Default hooks for nodes with no content or children: getBounds() passes in an empty rectangle
// and it stays empty.
void DisplayNode::measureContentBounds(DisplayRect&) { }

void DisplayNode::measureChildBounds(DisplayRect&) { }

void DisplayNode::setX(float x)
{
    // No matrix rebuild is requested, because getLocalMatrix() copies m_x and m_y in on every
    // read.
    m_x = x;
    markDirty(false);
}

void DisplayNode::setY(float y)
{
    m_y = y;
    // Called after m_y is stored, so the parent orders its children by the new position.
    if (m_parent)
        m_parent->keepYOrder(*this);
    markDirty(false);
}

void DisplayNode::setRotation(float degrees)
{
    if (degrees == m_rotation)
        return;
    // Both skews turn by the same difference, which keeps any shear between them. From rotation 0
    // with skews of 10 and 0 degrees, turning to 90 gives 100 and 90.
    const float turn = (degrees - m_rotation) * degreesToRadians;
    m_skewXRadians += turn;
    m_skewYRadians += turn;
    m_rotation = degrees;
    m_matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::setScaleX(float scale)
{
    m_scaleX = scale;
    m_matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::setScaleY(float scale)
{
    m_scaleY = scale;
    m_matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::setSkewX(float degrees)
{
    if (degrees == m_skewX)
        return;
    m_skewX = degrees;
    // The degrees are stored as sent and only the radians are reduced: 450 stays 450 in m_skewX
    // but turns the axis by 90 degrees, and 360 becomes exactly 0.
    m_skewXRadians = reduceDegrees(degrees) * degreesToRadians;
    m_matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::setSkewY(float degrees)
{
    if (degrees == m_skewY)
        return;
    m_skewY = degrees;
    m_skewYRadians = reduceDegrees(degrees) * degreesToRadians;
    m_matrixDirty = true;
    updateHasTransform();
    markDirty(false);
}

void DisplayNode::updateHasTransform()
{
    // Position does not count, and the comparisons are exact, so even a tiny rounding remainder in
    // a skew counts as a transform.
    m_hasTransform = !(m_scaleX == 1 && m_scaleY == 1 && m_skewXRadians == 0 && m_skewYRadians == 0);
}

void DisplayNode::setAnchorOffsetX(float offset)
{
    m_anchorOffsetX = offset;
    markDirty(false);
}

void DisplayNode::setAnchorOffsetY(float offset)
{
    m_anchorOffsetY = offset;
    markDirty(false);
}

void DisplayNode::setAlpha(float alpha)
{
    m_alpha = alpha;
    markDirty(false);
}

void DisplayNode::setVisible(bool visible)
{
    m_visible = visible;
    markDirty(false);
}

void DisplayNode::setBlendMode(int32_t mode)
{
    m_blendMode = mode;
    markDirty(false);
}

void DisplayNode::setTint(uint32_t rgb)
{
    // Swaps red and blue and drops the bits above them: 0x112233 is stored as 0x332211.
    m_tint = (rgb & 0xFF00) | ((rgb >> 16) & 0xFF) | ((rgb & 0xFF) << 16);
}

void DisplayNode::setMaskRect(const DisplayRect& rect)
{
    m_maskRect = rect;
    markDirty(true);
}

void DisplayNode::setScrollRect(const DisplayRect& rect)
{
    m_scrollRect = rect;
    markDirty(true);
}

void DisplayNode::setMask(int32_t maskId)
{
    // −1 removes the mask. Any other id that names no node leaves the present mask in place.
    if (maskId == -1) {
        if (m_mask) {
            m_mask->m_maskedBy = nullptr;
            m_mask = nullptr;
        }
    } else if (DisplayNode* mask = NodeTable::find(maskId)) {
        // A node has at most one mask and a mask serves at most one node, so the old partners on
        // both sides are released before the new link is made. Setting the same mask again ends up
        // linked as before.
        if (m_mask)
            m_mask->m_maskedBy = nullptr;
        if (mask->m_maskedBy)
            mask->m_maskedBy->m_mask = nullptr;
        m_mask = mask;
        mask->m_maskedBy = this;
    }
    markDirty(true);
}

void DisplayNode::setFilters(std::span<const uint32_t> filterIds)
{
    // The ids are copied without being looked up; addFilterPadding() resolves them at each
    // measurement and skips those that no longer exist.
    m_filters.assign(filterIds.begin(), filterIds.end());
    markDirty(true);
}

void DisplayNode::setCacheAsBitmap(bool cache)
{
    if (cache == m_cacheAsBitmap)
        return;
    m_cacheAsBitmap = cache;
    // Turning caching on marks only this node dirty; turning it off releases the cache at once.
    if (cache)
        m_dirty = true;
    else
        m_cache.reset();
}

// `self` is true when the node's own content, size, clipping, mask or filters change, and false
// when only its placement or look within the parent does. The ancestors are visited in both cases,
// up to the first one already dirty.
void DisplayNode::markDirty(bool self)
{
    if (self)
        m_dirty = true;
    for (DisplayNode* node = m_parent; node && !node->m_dirty; node = node->m_parent)
        node->m_dirty = true;
    // A change to a mask also alters the node it masks, so that node and its ancestors are marked
    // as well.
    for (DisplayNode* node = m_maskedBy; node && !node->m_dirty; node = node->m_parent)
        node->m_dirty = true;
}

const DisplayMatrix& DisplayNode::getLocalMatrix()
{
    if (m_matrixDirty) {
        m_matrixDirty = false;
        // Without skew the scales are used directly, which avoids sine and cosine rounding. The
        // full turn is tested too because setRotation() adds up radians without reducing them:
        // going from 0 to 360 leaves 6.2831855, not 0.
        const bool noSkew = (m_skewXRadians == 0 || m_skewXRadians == fullTurn)
            && (m_skewYRadians == 0 || m_skewYRadians == fullTurn);
        if (noSkew) {
            m_localMatrix.a = m_scaleX;
            m_localMatrix.b = 0;
            m_localMatrix.c = 0;
            m_localMatrix.d = m_scaleY;
        } else {
            // skewY turns the x axis and skewX the y axis. With both at 90 degrees and scales of 1
            // this gives about a = 0, b = 1, c = −1, d = 0, so (1, 0) maps to (0, 1).
            m_localMatrix.a = std::cos(m_skewYRadians) * m_scaleX;
            m_localMatrix.b = std::sin(m_skewYRadians) * m_scaleX;
            m_localMatrix.c = -std::sin(m_skewXRadians) * m_scaleY;
            m_localMatrix.d = std::cos(m_skewXRadians) * m_scaleY;
        }
    }
    m_localMatrix.tx = m_x;
    m_localMatrix.ty = m_y;
    return m_localMatrix;
}

const DisplayMatrix& DisplayNode::getWorldMatrix()
{
    const DisplayMatrix& local = getLocalMatrix();
    // Recomputed up to the root on each call, so the cost grows with depth and the result cannot
    // be stale. The parent's matrix already holds its own scroll and anchor shift, which therefore
    // moves its children too.
    m_worldMatrix = m_parent ? m_parent->getWorldMatrix() * local : local;
    // Scroll origin and anchor are joined into one shift: a scroll x of 100 with an anchor of 5
    // moves the content by −105.
    if (hasScrollRect())
        appendMatrix(m_worldMatrix,
            DisplayMatrix::translate(-m_scrollRect.x - m_anchorOffsetX, -m_scrollRect.y - m_anchorOffsetY));
    else if (m_anchorOffsetX != 0 || m_anchorOffsetY != 0)
        appendMatrix(m_worldMatrix, DisplayMatrix::translate(-m_anchorOffsetX, -m_anchorOffsetY));
    return m_worldMatrix;
}

void DisplayNode::localToGlobal(float x, float y, float& outX, float& outY)
{
    getWorldMatrix().apply(x, y, outX, outY);
}

void DisplayNode::globalToLocal(float x, float y, float& outX, float& outY)
{
    m_inverseWorldMatrix = getWorldMatrix().inverse();
    m_inverseWorldMatrix.apply(x, y, outX, outY);
}

void DisplayNode::getRelativeMatrix(DisplayNode& ancestor, DisplayMatrix& m)
{
    ancestor.m_inverseWorldMatrix = ancestor.getWorldMatrix().inverse();
    const DisplayMatrix& inverse = ancestor.m_inverseWorldMatrix;
    // `m` comes in as the matrix to convert. An inverse whose a or d is 0, as after an exact
    // quarter turn, is not used; the matrix is then built anew below.
    if (inverse.a != 0 && inverse.d != 0) {
        m = inverse * m;
        return;
    }
    m = DisplayMatrix();
    // Multiplies local matrices from this node upwards and stops at the ancestor's depth, so the
    // ancestor's own matrix is left out.
    for (DisplayNode* node = this; node && node->m_depth > ancestor.m_depth; node = node->m_parent) {
        if (node->hasScrollRect())
            m = DisplayMatrix::translate(-node->m_scrollRect.x, -node->m_scrollRect.y) * m;
        m = node->getLocalMatrix() * m;
    }
}

DisplayRect DisplayNode::getBounds(bool withAnchor)
{
    // Reset first, since the hooks add to what they are given. Filter padding comes last because
    // it widens the finished rectangle.
    m_lastBounds = {};
    measureContentBounds(m_lastBounds);
    measureChildBounds(m_lastBounds);
    addFilterPadding(m_lastBounds);
    DisplayRect bounds { finiteOrZero(m_lastBounds.x), finiteOrZero(m_lastBounds.y), finiteOrZero(m_lastBounds.width),
        finiteOrZero(m_lastBounds.height) };
    // Only the returned copy is moved by the anchor; m_lastBounds keeps the measured values. An
    // anchor of 10 turns an x of 0 into −10.
    if (withAnchor) {
        if (m_anchorOffsetX != 0)
            bounds.x -= m_anchorOffsetX;
        if (m_anchorOffsetY != 0)
            bounds.y -= m_anchorOffsetY;
    }
    return bounds;
}

void DisplayNode::addFilterPadding(DisplayRect& rect) const
{
    if (m_filters.empty())
        return;
    // Left and top are summed as negative offsets. Left paddings of 4 and 6 with right paddings of
    // 3 and 3 give −10 and 6, so x 0 and width 100 become −10 and 116.
    float left = 0, top = 0, right = 0, bottom = 0;
    for (uint32_t filterId : m_filters) {
        if (const FilterRecord* filter = FilterTable::find(filterId)) {
            left -= filter->paddingLeft();
            top -= filter->paddingTop();
            right += filter->paddingRight();
            bottom += filter->paddingBottom();
        }
    }
    // The clamps at 0 keep a negative padding total from shrinking the rectangle.
    rect.x += std::min(left, 0.0f);
    rect.y += std::min(top, 0.0f);
    rect.width += std::max(right, 0.0f) - std::min(left, 0.0f);
    rect.height += std::max(bottom, 0.0f) - std::min(top, 0.0f);
}

} // namespace vorel
