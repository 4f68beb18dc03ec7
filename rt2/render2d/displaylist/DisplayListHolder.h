// DisplayListHolder: the root of the native display list: the stage, the
// bitmap-data table and the deletions waiting for the end of the next render.
// One per process while native rendering is on. Main thread only.
#pragma once

#include "rt2/render2d/displaylist/BitmapDataTable.h"
#include "rt2/render2d/displaylist/PendingDeletions.h"

#include <cstdint>

namespace vorel {

class ContainerNode;

class DisplayListHolder {
public:
    DisplayListHolder();
    DisplayListHolder(const DisplayListHolder&) = delete;
    DisplayListHolder& operator=(const DisplayListHolder&) = delete;
    // Carries out the pending deletions first.
    ~DisplayListHolder();

    // The root container, or null until a stage node is made.
    ContainerNode* stage() const { return m_stage; }
    // Replaces the stage by `stage` (not owned), which is marked on stage.
    void setStage(ContainerNode& stage);

    // Deletes the node of `nodeId` now: it leaves its bitmap data's users and its
    // parent, its handle forgets it, and it is destroyed. Does nothing for ids
    // that do not resolve and for nodes owned by another node (a sprite's graphics).
    void deleteNode(uint32_t nodeId);

    PendingDeletions& pendingDeletions() { return m_pendingDeletions; }
    BitmapDataTable& bitmapDataTable() { return m_bitmapDataTable; }

private:
    ContainerNode* m_stage { nullptr };
    PendingDeletions m_pendingDeletions;
    BitmapDataTable m_bitmapDataTable;
};

} // namespace vorel
