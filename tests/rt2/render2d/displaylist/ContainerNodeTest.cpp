// Child lists: insertion, removal, swaps, sort orders, y-order placement,
// stage membership, and the refusal of double parents and cycles.
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorel {
namespace {

// `count` containers at the given y values (or zIndex values).
std::vector<std::unique_ptr<ContainerNode>> makeNodes(std::initializer_list<float> ys)
{
    // Each node gets its y before it has a parent, so the order seen in a container comes from the
    // insertion or sorting under test and not from setY.
    std::vector<std::unique_ptr<ContainerNode>> nodes;
    for (float y : ys) {
        nodes.push_back(std::make_unique<ContainerNode>());
        nodes.back()->setY(y);
    }
    return nodes;
}

std::vector<float> childYs(const ContainerNode& container)
{
    // The y values stand in for the children's identity, so a failed comparison prints a readable
    // order. This works as long as a test gives its nodes distinct values.
    std::vector<float> ys;
    for (DisplayNode* child : container.children())
        ys.push_back(child->y());
    return ys;
}

TEST(DisplayListContainers, AddChildAtClampsIndex)
{
    // The list holds 1 and 2 when 9 is added, so the valid positions are 0 to 2. Index -5 is
    // treated as 0 and index 7 as 2, which appends.
    struct {
        int32_t index;
        std::vector<float> order;
    } cases[] = { { -5, { 9, 1, 2 } }, { 0, { 9, 1, 2 } }, { 1, { 1, 9, 2 } }, { 2, { 1, 2, 9 } }, { 7, { 1, 2, 9 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        ContainerNode container;
        // The nodes are declared after the container and so are destroyed before it; each one
        // leaves the child list while the container is still alive.
        auto nodes = makeNodes({ 1, 2, 9 });
        container.addChildAt(*nodes[0], 0);
        container.addChildAt(*nodes[1], 1);
        container.addChildAt(*nodes[2], c.index);
        EXPECT_EQ(c.order, childYs(container));
        EXPECT_EQ(&container, nodes[2]->parent());
        EXPECT_EQ(1, nodes[2]->depth());
    }
}

TEST(DisplayListContainers, AddChildAtMovesFromFormerParent)
{
    // Before: the child stayed in its first parent's list too, and dangled there
    // once deleted. Now adding takes it out of the former parent first.
    ContainerNode first, second;
    // On the heap, so that the test can destroy the child halfway through and look at both former
    // parents afterwards.
    auto child = std::make_unique<ContainerNode>();
    first.addChildAt(*child, 0);
    // Cleared here so that the dirty flag checked below can come from nothing but losing the child
    // to the second container.
    first.clearDirty();
    second.addChildAt(*child, 0);
    EXPECT_TRUE(first.children().empty());
    EXPECT_TRUE(first.isDirty());
    EXPECT_EQ(&second, child->parent());

    // Re-adding to the same parent moves it.
    ContainerNode other;
    second.addChildAt(other, 1);
    // The list is child, other at this point. Taking the child out leaves one entry, so index 5 is
    // clamped to 1 and the child lands behind the other node.
    second.addChildAt(*child, 5);
    ASSERT_EQ(2u, second.children().size());
    EXPECT_EQ(&other, second.children()[0]);
    EXPECT_EQ(child.get(), second.children()[1]);

    child.reset();
    EXPECT_EQ(1u, second.children().size());
    EXPECT_TRUE(first.children().empty());
}

TEST(DisplayListContainers, AddChildAtRefusesCycles)
{
    test::LogCapture log;
    ContainerNode top, middle, bottom;
    top.addChildAt(middle, 0);
    middle.addChildAt(bottom, 0);

    // The three ways to close a loop: a node under itself, a node under its grandchild, and a node
    // under its direct child.
    struct {
        ContainerNode* container;
        ContainerNode* child;
    } cases[] = { { &top, &top }, { &bottom, &top }, { &bottom, &middle } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.container->id() << " <- " << c.child->id());
        log.take();
        c.container->addChildAt(*c.child, 0);
        EXPECT_NE(std::string::npos, log.text().find("cannot be a child of node")) << log.text();
    }
    // A refused call must leave the tree as it was. Since adding normally takes the child out of
    // its former parent first, the cycle check has to come before that step, or middle would have
    // lost its parent.
    EXPECT_EQ(nullptr, top.parent());
    EXPECT_EQ(&top, middle.parent());
    EXPECT_EQ(&middle, bottom.parent());
    EXPECT_TRUE(bottom.children().empty());
}

TEST(DisplayListContainers, RemoveChild)
{
    ContainerNode container;
    auto nodes = makeNodes({ 1, 2, 3 });
    for (auto& node : nodes)
        container.addChildAt(*node, 99);
    container.clearDirty();

    // A node that is not in the list changes nothing in it, yet the container is still marked
    // dirty.
    ContainerNode stranger;
    container.removeChild(stranger);
    EXPECT_TRUE(container.isDirty());
    EXPECT_EQ(3u, container.children().size());

    container.removeChild(*nodes[1]);
    EXPECT_EQ((std::vector<float> { 1, 3 }), childYs(container));
    EXPECT_EQ(nullptr, nodes[1]->parent());
    EXPECT_EQ(0, nodes[1]->depth());
}

TEST(DisplayListContainers, SwapChildOnlyWithoutSortModeAndInsideTheList)
{
    // Three children give valid indices 0 to 2, so 3 and -1 are both refused without touching the
    // list. With sort mode 1 or 3 even a valid swap is refused, since it would break the sorted
    // order.
    struct {
        int32_t mode, i, j;
        std::vector<float> order;
    } cases[] = {
        { 0, 0, 2, { 3, 2, 1 } },
        { 0, 0, 3, { 1, 2, 3 } },
        { 0, -1, 0, { 1, 2, 3 } },
        { 1, 0, 2, { 1, 2, 3 } },
        { 3, 0, 2, { 1, 2, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " swap " << c.i << "," << c.j);
        ContainerNode container;
        auto nodes = makeNodes({ 1, 2, 3 });
        for (auto& node : nodes)
            container.addChildAt(*node, 99);
        container.setChildrenSortMode(c.mode);
        container.swapChild(c.i, c.j);
        EXPECT_EQ(c.order, childYs(container));
    }
}

TEST(DisplayListContainers, SortModes)
{
    // Mode 1 sorts by rising y, mode 2 by falling y and mode 3 by rising zIndex. Modes 0 and 7
    // leave the insertion order 3, 1, 2 alone, but 7 is still stored and reported by sortMode().
    struct {
        int32_t mode;
        std::vector<float> order;
    } cases[] = { { 0, { 3, 1, 2 } }, { 1, { 1, 2, 3 } }, { 2, { 3, 2, 1 } }, { 3, { 1, 2, 3 } }, { 7, { 3, 1, 2 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        ContainerNode container;
        auto nodes = makeNodes({ 3, 1, 2 });
        for (auto& node : nodes) {
            // The zIndex copies y, so the y values read back by childYs also show the order for
            // the zIndex mode.
            node->setZIndex(node->y());
            container.addChildAt(*node, 99);
        }
        container.setChildrenSortMode(c.mode);
        EXPECT_EQ(c.order, childYs(container));
        EXPECT_EQ(c.mode, container.sortMode());
    }
}

TEST(DisplayListContainers, YOrderIsKeptWhenOneChildMoves)
{
    // "decreaseY": 3, 1, 2 becomes 3, 2, 1, and later moves keep it descending.
    ContainerNode container;
    auto nodes = makeNodes({ 3, 1, 2 });
    for (auto& node : nodes)
        container.addChildAt(*node, 99);
    container.setChildrenSortMode(2);
    EXPECT_EQ((std::vector<float> { 3, 2, 1 }), childYs(container));

    // The moves build on each other, and `node` is the position in `nodes`, not in the child list.
    // Node 1 starts with y 1, goes to 5 and then to 0; node 0 then drops from 3 to 2 and ties with
    // node 2.
    struct {
        size_t node;
        float y;
        std::vector<float> order;
    } moves[] = {
        { 1, 5, { 5, 3, 2 } }, // 1 → 5 moves to the front
        { 1, 0, { 3, 2, 0 } }, // back to the end
        { 0, 2, { 2, 2, 0 } }, // equal keys stay where they are
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << "y " << move.y);
        nodes[move.node]->setY(move.y);
        EXPECT_EQ(move.order, childYs(container));
    }

    // Ascending, with enough children for the binary search to matter.
    ContainerNode ascending;
    auto many = makeNodes({ 0, 10, 20, 30, 40, 50, 60, 70, 80, 90 });
    for (auto& node : many)
        ascending.addChildAt(*node, 99);
    ascending.setChildrenSortMode(1);
    // The last child drops from 90 to 35 and has to land between 30 and 40. Below, the first child
    // rises from 0 to 55 and lands between 50 and 60, so both directions of travel are covered.
    many[9]->setY(35);
    EXPECT_EQ((std::vector<float> { 0, 10, 20, 30, 35, 40, 50, 60, 70, 80 }), childYs(ascending));
    many[0]->setY(55);
    EXPECT_EQ((std::vector<float> { 10, 20, 30, 35, 40, 50, 55, 60, 70, 80 }), childYs(ascending));
    // A new child is placed by its y, whatever index it is added at.
    ContainerNode late;
    // Four children, 10, 20, 30 and 35, lie below 36, hence position 4 in spite of the requested
    // index 0.
    late.setY(36);
    ascending.addChildAt(late, 0);
    EXPECT_EQ(&late, ascending.children()[4]);
}

TEST(DisplayListContainers, SortableChildrenAndZIndex)
{
    ContainerNode container;
    auto nodes = makeNodes({ 0, 1, 2 });
    for (auto& node : nodes)
        container.addChildAt(*node, 99);
    nodes[0]->setZIndex(5);
    EXPECT_EQ(nodes[0].get(), container.children()[0]); // not sortable yet
    // Turning the flag on sorts the children already present, so the zIndex of 5 set earlier takes
    // effect now. From here on each setZIndex call moves its node at once.
    container.setSortableChildren(true);
    EXPECT_EQ(nodes[0].get(), container.children()[2]);
    nodes[2]->setZIndex(9);
    EXPECT_EQ(nodes[2].get(), container.children()[2]);
    nodes[2]->setZIndex(-1);
    EXPECT_EQ(nodes[2].get(), container.children()[0]);
}

TEST(DisplayListContainers, StageMembershipFollowsTheTree)
{
    DisplayListHolder holder;
    ContainerNode stage;
    holder.setStage(stage);
    EXPECT_TRUE(stage.isOnStage());
    EXPECT_EQ(&stage, holder.stage());

    ContainerNode branch, leaf;
    // The leaf joins a branch that is still detached, so it can learn of the stage only when the
    // branch is added later. Adding and removing the branch must therefore carry the state down
    // the whole subtree.
    branch.addChildAt(leaf, 0);
    EXPECT_FALSE(leaf.isOnStage());
    stage.addChildAt(branch, 0);
    EXPECT_TRUE(branch.isOnStage());
    EXPECT_TRUE(leaf.isOnStage());
    stage.removeChild(branch);
    EXPECT_FALSE(branch.isOnStage());
    EXPECT_FALSE(leaf.isOnStage());
}

TEST(DisplayListContainers, DestroyedContainerDetachesChildren)
{
    ContainerNode stage;
    stage.makeStage();
    ContainerNode child;
    {
        // The inner scope ends this container's life while its parent and its child both live on,
        // so its destructor has to undo the links in both directions.
        ContainerNode container;
        stage.addChildAt(container, 0);
        container.addChildAt(child, 0);
        EXPECT_TRUE(child.isOnStage());
    }
    EXPECT_EQ(nullptr, child.parent());
    // The child was at depth 2 under the stage; once detached it counts as a root again, at depth
    // 0.
    EXPECT_EQ(0, child.depth());
    EXPECT_FALSE(child.isOnStage());
    EXPECT_TRUE(stage.children().empty());
}

} // namespace
} // namespace vorel
