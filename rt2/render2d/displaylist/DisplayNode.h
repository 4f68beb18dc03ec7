// DisplayNode: the base of every native display-list node. The game engine's
// scripts mirror each display object with one node, change it only through
// the command buffer and have the render traversal draw it each frame.
//
// A node inserts itself into NodeTable when built and takes its id from it.
// Links between nodes (parent, children, mask, maskedBy) are not owning: the
// script handle owns the node, and destroying a node unlinks it from every
// node on the other side. Main thread only.
#pragma once

#include "rt2/render2d/displaylist/DisplayGeometry.h"
#include "rt2/render2d/displaylist/NodeBitmapCache.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vorel {

class ContainerNode;
class DisplayNodeHandle;

// The argument of the script handle's constructor; it chooses the class.
enum class NodeKind : int32_t {
    Container = 0,
    Bitmap = 1,
    TextField = 7,
    Graphics = 8,
    Sprite = 9,
    ParticleSystem = 10,
    BitmapBatch = 11,
    Mesh = 12,
    Stage = 13,
    ArmatureDisplay = 14,
};

// The type word every node carries; containers have the 256 bit set.
enum class NodeType : uint32_t {
    Bitmap = 1,
    TextField = 2,
    Graphics = 3,
    ParticleSystem = 4,
    BitmapBatch = 5,
    Mesh = 6,
    Container = 256,
    Sprite = 257,
    ArmatureDisplay = 258,
};

class DisplayNode {
public:
    DisplayNode(const DisplayNode&) = delete;
    DisplayNode& operator=(const DisplayNode&) = delete;
    // Frees the id, unlinks mask and masked node, leaves the parent (marking it
    // dirty) and releases the bitmap cache.
    virtual ~DisplayNode();

    // Virtual operations, in the order every kind overrides them.
    virtual void setMatrix(float a, float b, float c, float d, float tx, float ty);
    virtual void setWidth(float width);
    virtual void setHeight(float height);
    // Base: the explicit size; NaN and infinities read as 0.
    virtual float getWidth() const;
    virtual float getHeight() const;
    virtual void setZIndex(float zIndex);
    virtual void setSortableChildren(bool sortable);
    virtual void onAddToStage();
    virtual void onRemoveFromStage();
    // Base: leave `rect` as it is.
    virtual void measureContentBounds(DisplayRect& rect);
    virtual void measureChildBounds(DisplayRect& rect);

    NodeType type() const { return m_type; }
    bool isContainer() const { return uint32_t(m_type) & 256; }
    uint32_t id() const { return m_id; }
    DisplayNodeHandle* handle() const { return m_handle; }
    void setHandle(DisplayNodeHandle* handle) { m_handle = handle; }
    // Set for a node that another node owns (a sprite's graphics): nothing may
    // delete it by id.
    bool isOwnedByNode() const { return m_ownedByNode; }

    // Transform setters; each ends with markDirty(false).
    void setX(float x);
    // Also keeps the parent's y order when the parent sorts by y.
    void setY(float y);
    void setRotation(float degrees);
    void setScaleX(float scale);
    void setScaleY(float scale);
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    void setAnchorOffsetX(float offset);
    void setAnchorOffsetY(float offset);
    void setAlpha(float alpha);
    void setVisible(bool visible);
    void setBlendMode(int32_t mode);
    // Stores 0xRRGGBB as 0xBBGGRR; marks nothing dirty.
    void setTint(uint32_t rgb);
    void setMaskRect(const DisplayRect& rect);
    void setScrollRect(const DisplayRect& rect);
    // −1 clears the mask; an id that does not resolve changes only the dirty flags.
    void setMask(int32_t maskId);
    // Keeps the filter ids; they are resolved in FilterTable each time they are used,
    // so a filter deleted meanwhile is simply absent.
    void setFilters(std::span<const uint32_t> filterIds);
    void setCacheAsBitmap(bool cache);

    // Sets `dirty` when `self`, then on each ancestor up to the first already
    // dirty one, then likewise from the node this one masks.
    void markDirty(bool self);
    // The render traversal clears the flag of each node it reaches.
    void clearDirty() { m_dirty = false; }

    // The local matrix, rebuilt from scale and skews when they changed.
    const DisplayMatrix& getLocalMatrix();
    // Parent's world matrix · local matrix, then the scroll-rect or anchor shift.
    // Recomputed on every call; the result lives in the node.
    const DisplayMatrix& getWorldMatrix();
    void localToGlobal(float x, float y, float& outX, float& outY);
    void globalToLocal(float x, float y, float& outX, float& outY);
    // Re-expresses the world matrix `m` in `ancestor`'s space.
    void getRelativeMatrix(DisplayNode& ancestor, DisplayMatrix& m);
    // Content, children and filter padding; with `withAnchor` shifted by the anchor.
    DisplayRect getBounds(bool withAnchor);
    void addFilterPadding(DisplayRect& rect) const;

    bool isVisible() const { return m_visible; }
    float explicitWidth() const { return m_explicitWidth; }
    float explicitHeight() const { return m_explicitHeight; }
    float x() const { return m_x; }
    float y() const { return m_y; }
    float rotation() const { return m_rotation; }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    float skewXRadians() const { return m_skewXRadians; }
    float skewYRadians() const { return m_skewYRadians; }
    float skewX() const { return m_skewX; }
    float skewY() const { return m_skewY; }
    float anchorOffsetX() const { return m_anchorOffsetX; }
    float anchorOffsetY() const { return m_anchorOffsetY; }
    float alpha() const { return m_alpha; }
    int32_t blendMode() const { return m_blendMode; }
    const DisplayRect& maskRect() const { return m_maskRect; }
    const DisplayRect& scrollRect() const { return m_scrollRect; }
    bool hasScrollRect() const { return m_scrollRect.width > 0 || m_scrollRect.height > 0; }
    DisplayNode* mask() const { return m_mask; }
    DisplayNode* maskedBy() const { return m_maskedBy; }
    const std::vector<uint32_t>& filters() const { return m_filters; }
    int32_t depth() const { return m_depth; }
    ContainerNode* parent() const { return m_parent; }
    bool isCacheAsBitmap() const { return m_cacheAsBitmap; }
    bool isDirty() const { return m_dirty; }
    NodeBitmapCache* cache() const { return m_cache.get(); }
    void setCache(std::unique_ptr<NodeBitmapCache> cache) { m_cache = std::move(cache); }
    bool isMatrixDirty() const { return m_matrixDirty; }
    bool hasTransform() const { return m_hasTransform; }
    float zIndex() const { return m_zIndex; }
    bool isSortableChildren() const { return m_sortableChildren; }
    uint32_t tint() const { return m_tint; }
    bool isOnStage() const { return m_onStage; }
    const DisplayMatrix& inverseWorldMatrix() const { return m_inverseWorldMatrix; }
    DisplayRect& lastBounds() { return m_lastBounds; }

protected:
    explicit DisplayNode(NodeType type);
    void setExplicitSize(float width, float height)
    {
        m_explicitWidth = width;
        m_explicitHeight = height;
    }
    void setOnStage(bool onStage) { m_onStage = onStage; }
    static void markOwnedByNode(DisplayNode& node) { node.m_ownedByNode = true; }

private:
    friend class ContainerNode;

    void updateHasTransform();
    void setParent(ContainerNode* parent, int32_t depth)
    {
        m_parent = parent;
        m_depth = depth;
    }

    const NodeType m_type;
    const uint32_t m_id;
    DisplayNodeHandle* m_handle { nullptr };
    bool m_ownedByNode { false };
    bool m_visible { true };
    float m_explicitWidth { 0 };
    float m_explicitHeight { 0 };
    float m_x { 0 };
    float m_y { 0 };
    float m_rotation { 0 };
    float m_scaleX { 1 };
    float m_scaleY { 1 };
    float m_skewXRadians { 0 };
    float m_skewYRadians { 0 };
    float m_skewX { 0 };
    float m_skewY { 0 };
    float m_anchorOffsetX { 0 };
    float m_anchorOffsetY { 0 };
    float m_alpha { 1 };
    int32_t m_blendMode { 0 };
    DisplayRect m_maskRect;
    DisplayRect m_scrollRect;
    DisplayNode* m_mask { nullptr };
    DisplayNode* m_maskedBy { nullptr };
    std::vector<uint32_t> m_filters;
    int32_t m_depth { 0 };
    // At least the number of levels below this node (0: no children). Raised
    // when a child is added; not lowered when one leaves, until a refused add
    // measures it again (ContainerNode::addChildAt).
    int32_t m_heightBound { 0 };
    ContainerNode* m_parent { nullptr };
    bool m_cacheAsBitmap { false };
    bool m_dirty { false };
    std::unique_ptr<NodeBitmapCache> m_cache;
    bool m_matrixDirty { false };
    DisplayMatrix m_localMatrix;
    bool m_hasTransform { false };
    float m_zIndex { 0 };
    bool m_sortableChildren { false };
    uint32_t m_tint { 0xFFFFFF };
    bool m_onStage { false };
    DisplayMatrix m_worldMatrix;
    DisplayMatrix m_inverseWorldMatrix;
    DisplayRect m_lastBounds;
};

} // namespace vorel
