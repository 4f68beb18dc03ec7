// Creation and disposal of bitmap data records. A record can go while nodes
// and queued deletions still hold its BitmapDataRef: disposal empties the
// ref's record pointer, so they all see "no record" rather than a freed one.
#include "rt2/render2d/displaylist/BitmapDataTable.h"

#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/NodeTable.h"

namespace vorel {

BitmapDataTable::~BitmapDataTable()
{
    for (uint64_t id = 1; id <= m_records.capacity(); ++id)
        dispose(uint32_t(id));
}

BitmapDataRefPtr BitmapDataTable::create(NativeBitmapData* owner)
{
    auto* record = new BitmapDataRecord;
    record->m_owner = owner;
    record->m_id = m_records.add(record);
    record->m_ref = new BitmapDataRef { record, 1 };
    return BitmapDataRefPtr(record->m_ref);
}

BitmapDataRefPtr BitmapDataTable::refOf(int32_t id) const
{
    BitmapDataRecord* record = find(id);
    return record ? BitmapDataRefPtr(record->ref()) : BitmapDataRefPtr();
}

void BitmapDataTable::dispose(uint32_t id)
{
    BitmapDataRecord* record = find(id);
    if (!record)
        return;
    for (uint32_t nodeId : record->m_users) {
        if (DisplayNode* node = NodeTable::find(nodeId))
            node->markDirty(true);
    }
    m_records.remove(id);
    BitmapDataRef* ref = record->m_ref;
    ref->record = nullptr;
    if (--ref->count == 0)
        delete ref;
    delete record;
}

void BitmapDataTable::addUser(uint32_t id, uint32_t nodeId)
{
    if (BitmapDataRecord* record = find(id))
        record->addUser(nodeId);
}

void BitmapDataTable::removeUser(uint32_t id, uint32_t nodeId)
{
    if (BitmapDataRecord* record = find(id))
        record->removeUser(nodeId);
}

} // namespace vorel
