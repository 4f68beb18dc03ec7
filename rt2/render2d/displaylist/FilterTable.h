// FilterTable: the process-wide table of display-list filters. It owns the
// records; ids are 1-based and freed ids are reused by later filters, so nodes
// keep filter ids and resolve them here each time. Main thread only.
#pragma once

#include "rt2/base/HandleTable.h"
#include "rt2/render2d/displaylist/FilterRecord.h"

#include <cstdint>

namespace vorel {

class FilterTable {
public:
    // A new record with the defaults; the table owns it until deleteFilter.
    static FilterRecord& create(FilterOwner* owner);
    // The record of `id`, or null for 0, unknown and deleted ids.
    static FilterRecord* find(uint32_t id) { return table().getAs<FilterRecord>(id); }
    // Tells the owner, frees the slot and deletes the record; unknown ids do nothing.
    static void deleteFilter(uint32_t id);
    static uint64_t liveCount() { return table().liveCount(); }

private:
    static HandleTable& table();
};

} // namespace vorel
