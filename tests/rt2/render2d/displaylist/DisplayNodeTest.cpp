// Node transforms, containers, masks, dirty marking, bounds and destruction.
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/NodeTable.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

TEST(DisplayListNodes, NodeTableResolvesLiveNodesOnly)
{
    uint32_t id = 0;
    {
        ContainerNode node;
        id = node.id();
        EXPECT_EQ(&node, NodeTable::find(id));
    }
    EXPECT_EQ(nullptr, NodeTable::find(id));
    EXPECT_EQ(nullptr, NodeTable::find(0u));
    EXPECT_EQ(nullptr, NodeTable::find(-3));
}

} // namespace
} // namespace vorel
