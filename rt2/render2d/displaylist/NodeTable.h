// NodeTable: the process-wide id table of live display-list nodes. A node
// inserts itself when it is built and frees its slot when it is destroyed;
// every command and query that names a node by id resolves it here, and an id
// that does not resolve makes them do nothing. Main thread only.
#pragma once

#include "rt2/base/HandleTable.h"

#include <cstdint>

namespace vorel {

class DisplayNode;

class NodeTable {
public:
    // Returns the new node's 1-based id.
    static uint32_t add(DisplayNode* node);
    static void remove(uint32_t id);
    // The live node of `id`, or null for 0, unknown and freed ids.
    static DisplayNode* find(uint32_t id) { return table().getAs<DisplayNode>(id); }
    static DisplayNode* find(int32_t id) { return id > 0 ? find(uint32_t(id)) : nullptr; }
    static uint64_t liveCount() { return table().liveCount(); }

private:
    static HandleTable& table();
};

} // namespace vorel
