// The one filter table of the process; it owns the records it hands out.
#include "rt2/render2d/displaylist/FilterTable.h"

#include <memory>

namespace vorel {

HandleTable& FilterTable::table()
{
    static HandleTable filters;
    return filters;
}

FilterRecord& FilterTable::create(FilterOwner* owner)
{
    auto* record = new FilterRecord(owner);
    record->m_id = table().add(record);
    return *record;
}

void FilterTable::deleteFilter(uint32_t id)
{
    std::unique_ptr<FilterRecord> record(find(id));
    if (!record)
        return;
    if (FilterOwner* owner = record->owner())
        owner->forgetFilter();
    table().remove(id);
}

} // namespace vorel
