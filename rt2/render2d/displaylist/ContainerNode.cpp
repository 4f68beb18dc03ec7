// Child lists: insertion, removal, swaps, the three sort orders and the
// binary-search placement that keeps a y-sorted list in order when one child
// moves, without sorting the whole list again.
#include "rt2/render2d/displaylist/ContainerNode.h"

#include "rt2/base/Log.h"

#include <algorithm>
#include <utility>

namespace vorel {

ContainerNode::~ContainerNode()
{
    // Children outlive their container; leaving them marked on stage would add
    // a bitmap node to its bitmap data's users a second time when it is added
    // to the stage again (pinned by DisplayListNodes.DestroyedContainerTakesChildrenOffStage).
    for (DisplayNode* child : std::exchange(m_children, {})) {
        child->setParent(nullptr, 0);
        if (child->isOnStage())
            child->onRemoveFromStage();
    }
}

void ContainerNode::setSortableChildren(bool sortable)
{
    DisplayNode::setSortableChildren(sortable);
    if (sortable)
        sortChildren();
}

void ContainerNode::onAddToStage()
{
    setOnStage(true);
    for (DisplayNode* child : m_children)
        child->onAddToStage();
}

void ContainerNode::onRemoveFromStage()
{
    setOnStage(false);
    for (DisplayNode* child : m_children)
        child->onRemoveFromStage();
}

void ContainerNode::measureChildBounds(DisplayRect& rect)
{
    if (m_children.empty())
        return;
    bool hasPart = !rect.isEmpty();
    DisplayRect result = rect;
    for (DisplayNode* child : m_children) {
        const DisplayRect bounds = mapRect(child->getBounds(true), child->getLocalMatrix());
        if (bounds.isEmpty())
            continue;
        result = hasPart ? unionRect(result, bounds) : bounds;
        hasPart = true;
    }
    rect = hasPart ? result : DisplayRect {};
}

int32_t ContainerNode::measureHeight(DisplayNode& root)
{
    if (!root.isContainer()) {
        root.m_heightBound = 0;
        return 0;
    }
    // Without recursion: the subtree may be a chain as deep as the limit.
    struct Level {
        ContainerNode* container;
        size_t next;
        int32_t height;
    };
    std::vector<Level> stack { { static_cast<ContainerNode*>(&root), 0, 0 } };
    int32_t height = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next < level.container->m_children.size()) {
            DisplayNode* child = level.container->m_children[level.next++];
            level.height = std::max(level.height, 1);
            if (child->isContainer())
                stack.push_back({ static_cast<ContainerNode*>(child), 0, 0 });
            else
                child->m_heightBound = 0;
            continue;
        }
        height = level.height;
        level.container->m_heightBound = height;
        stack.pop_back();
        if (!stack.empty())
            stack.back().height = std::max(stack.back().height, height + 1);
    }
    return height;
}

void ContainerNode::addChildAt(DisplayNode& child, int32_t index)
{
    // A node in two child lists would dangle in one of them once deleted, and
    // a cycle makes every walk up or down the tree endless; the iOS original
    // trusted the script to prevent both (pinned by
    // DisplayListNodes.AddChildAtMovesFromFormerParent and RefusesCycles).
    // The walk up is short because every tree keeps within maxDepth.
    int32_t levels = 0; // this container and its ancestors
    for (const DisplayNode* walk = this; walk; walk = walk->parent()) {
        if (walk == &child) {
            log(LogLevel::Error, "addChildAt: node %u cannot be a child of node %u, its own descendant", child.id(),
                id());
            return;
        }
        ++levels;
    }
    // Before, any depth was accepted, and a chain of 60,000 containers
    // overflowed the stack when drawn. Pinned by
    // DisplayListScriptTest.ChainsDeeperThanTheLimitAreRefused.
    if (int64_t(levels) + child.m_heightBound > maxDepth && int64_t(levels) + measureHeight(child) > maxDepth) {
        log(LogLevel::Error, "addChildAt: node %u would lie more than %d levels deep under node %u; not added",
            child.id(), maxDepth, id());
        return;
    }
    if (child.parent())
        child.parent()->removeChild(child);
    const size_t position = std::clamp<int64_t>(index, 0, int64_t(m_children.size()));
    m_children.insert(m_children.begin() + position, &child);
    child.setParent(this, depth() + 1);
    int32_t height = child.m_heightBound + 1;
    for (DisplayNode* walk = this; walk && walk->m_heightBound < height; walk = walk->parent(), ++height)
        walk->m_heightBound = height;
    keepYOrder(child);
    markDirty(true);
    if (isOnStage())
        child.onAddToStage();
}

void ContainerNode::removeChild(DisplayNode& child)
{
    auto found = std::find(m_children.begin(), m_children.end(), &child);
    if (found != m_children.end()) {
        m_children.erase(found);
        child.setParent(nullptr, 0);
        if (child.isOnStage())
            child.onRemoveFromStage();
    }
    markDirty(true);
}

void ContainerNode::swapChild(int32_t index1, int32_t index2)
{
    if (m_sortMode != 0)
        return;
    const int64_t count = int64_t(m_children.size());
    if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count)
        return;
    std::swap(m_children[index1], m_children[index2]);
    markDirty(true);
}

void ContainerNode::setChildrenSortMode(int32_t mode)
{
    m_sortMode = mode;
    if (m_children.empty())
        return;
    switch (mode) {
    case 1:
        std::sort(m_children.begin(), m_children.end(), [](auto* l, auto* r) { return l->y() < r->y(); });
        break;
    case 2:
        std::sort(m_children.begin(), m_children.end(), [](auto* l, auto* r) { return l->y() > r->y(); });
        break;
    case 3:
        sortChildren();
        break;
    default:
        break;
    }
}

void ContainerNode::sortChildren()
{
    std::sort(m_children.begin(), m_children.end(), [](auto* l, auto* r) { return l->zIndex() < r->zIndex(); });
}

void ContainerNode::keepYOrder(DisplayNode& child)
{
    if (m_sortMode != 1 && m_sortMode != 2)
        return;
    auto found = std::find(m_children.begin(), m_children.end(), &child);
    if (found == m_children.end())
        return;
    // `before(a, b)`: a y that must stand before b's in this order.
    const bool ascending = m_sortMode == 1;
    auto before = [ascending](float a, float b) { return ascending ? a < b : a > b; };
    const float y = child.y();
    const auto begin = m_children.begin();
    const auto end = m_children.end();
    if (found != begin && before(y, (*(found - 1))->y())) {
        // Toward the front: just after the last earlier sibling that may stay before it.
        auto place
            = std::upper_bound(begin, found, y, [&](float value, DisplayNode* n) { return before(value, n->y()); });
        std::rotate(place, found, found + 1);
    } else if (found + 1 != end && before((*(found + 1))->y(), y)) {
        // Toward the back: just before the first later sibling that may stand after it.
        auto place
            = std::lower_bound(found + 1, end, y, [&](DisplayNode* n, float value) { return before(n->y(), value); });
        std::rotate(found, found + 1, place);
    }
}

} // namespace vorel
