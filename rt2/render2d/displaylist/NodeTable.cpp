// The one node table of the process.
#include "rt2/render2d/displaylist/NodeTable.h"

namespace vorel {

HandleTable& NodeTable::table()
{
    static HandleTable nodes;
    return nodes;
}

uint32_t NodeTable::add(DisplayNode* node)
{
    return table().add(node);
}

void NodeTable::remove(uint32_t id)
{
    table().remove(id);
}

} // namespace vorel
