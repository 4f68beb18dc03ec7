// ContainerNode: a node with an ordered list of children (index 0 is drawn
// first). It does not own its children. Kind 13 makes a container that the
// display-list holder keeps as the stage. Main thread only.
#pragma once

#include "rt2/render2d/displaylist/DisplayNode.h"

#include <vector>

namespace vorel {

class ContainerNode : public DisplayNode {
public:
    // The most levels a node may lie below the root of its tree. Drawing,
    // measuring and stage changes walk the tree recursively, so a deeper
    // chain would overflow the stack; no real scene comes near it.
    static constexpr int32_t maxDepth = 1000;

    ContainerNode()
        : ContainerNode(NodeType::Container)
    {
    }
    // Detaches the children (they are not deleted); ones on stage leave it.
    ~ContainerNode() override;

    void setSortableChildren(bool sortable) override;
    void onAddToStage() override;
    void onRemoveFromStage() override;
    void measureChildBounds(DisplayRect& rect) override;

    // Inserts `child` at `index` clamped to 0..count, first taking it out of
    // the parent it has. Refuses (with an error logged) the container itself
    // and any of its ancestors, which would make a cycle, and a child whose
    // subtree would reach deeper than maxDepth levels below the root. Costs
    // at most maxDepth steps, save when a refusal is near.
    void addChildAt(DisplayNode& child, int32_t index);
    // Takes `child` out when it is a child; marks the container dirty in any case.
    void removeChild(DisplayNode& child);
    // Only with sort mode 0 and both indexes inside the list.
    void swapChild(int32_t index1, int32_t index2);
    // 0 none, 1 ascending y, 2 descending y, 3 ascending zIndex.
    void setChildrenSortMode(int32_t mode);
    // Ascending zIndex, whatever the sort mode.
    void sortChildren();
    // Moves `child` to keep the y order of sort modes 1 and 2 after its y changed.
    void keepYOrder(DisplayNode& child);

    // Marks this container as the root of the drawn tree.
    void makeStage() { setOnStage(true); }

    int32_t sortMode() const { return m_sortMode; }
    const std::vector<DisplayNode*>& children() const { return m_children; }

protected:
    explicit ContainerNode(NodeType type)
        : DisplayNode(type)
    {
    }

private:
    // The exact number of levels below `root`, which also becomes the bound
    // of every node of its subtree.
    static int32_t measureHeight(DisplayNode& root);

    int32_t m_sortMode { 0 };
    std::vector<DisplayNode*> m_children;
};

} // namespace vorel
