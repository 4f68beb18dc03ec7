// The holder's stage and node deletion by id.
#include "rt2/render2d/displaylist/DisplayListHolder.h"

#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayNodeHandle.h"
#include "rt2/render2d/displaylist/NodeTable.h"

namespace vorel {

DisplayListHolder::DisplayListHolder()
    : m_pendingDeletions(*this)
{
}

DisplayListHolder::~DisplayListHolder()
{
    // Runs while the stage pointer and the bitmap-data table still exist; members are destroyed
    // only after this body.
    m_pendingDeletions.run();
}

void DisplayListHolder::setStage(ContainerNode& stage)
{
    m_stage = &stage;
    stage.makeStage();
}

void DisplayListHolder::deleteNode(uint32_t nodeId)
{
    DisplayNode* node = NodeTable::find(nodeId);
    if (!node || node->isOwnedByNode())
        return;
    // Cleared before the delete so that stage() cannot return a destroyed node.
    if (node == m_stage)
        m_stage = nullptr;
    // The script object drops its pointer here, so its destructor will not queue the node a second
    // time.
    if (DisplayNodeHandle* handle = node->handle())
        handle->forgetNode();
    delete node;
}

} // namespace vorel
