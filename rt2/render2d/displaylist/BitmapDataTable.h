// BitmapDataTable: the display-list holder's table of bitmap data records,
// giving their 1-based ids. It owns the records; disposing one marks the nodes
// showing it dirty and empties its BitmapDataRef. Main thread only.
#pragma once

#include "rt2/base/HandleTable.h"
#include "rt2/render2d/displaylist/BitmapDataRecord.h"

#include <cstdint>

namespace vorel {

class BitmapDataTable {
public:
    BitmapDataTable() = default;
    BitmapDataTable(const BitmapDataTable&) = delete;
    BitmapDataTable& operator=(const BitmapDataTable&) = delete;
    // Disposes every record still in the table.
    ~BitmapDataTable();

    // A new record with the defaults. Its ref starts with one count for the
    // record and the one returned, for the script object.
    BitmapDataRefPtr create(NativeBitmapData* owner);
    // The record of `id`, or null for unknown and disposed ids.
    BitmapDataRecord* find(uint32_t id) const { return m_records.getAs<BitmapDataRecord>(id); }
    BitmapDataRecord* find(int32_t id) const { return id > 0 ? find(uint32_t(id)) : nullptr; }
    // A counted link to the record of `id`; empty when it does not resolve.
    BitmapDataRefPtr refOf(int32_t id) const;
    // Marks the record's user nodes dirty, frees its slot, texture, compressed
    // bytes and users, empties its ref and deletes it. Unknown ids do nothing.
    void dispose(uint32_t id);

    void addUser(uint32_t id, uint32_t nodeId);
    void removeUser(uint32_t id, uint32_t nodeId);
    uint64_t liveCount() const { return m_records.liveCount(); }

private:
    HandleTable m_records;
};

} // namespace vorel
