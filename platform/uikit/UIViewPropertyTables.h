// UIViewPropertyTables: the table of every view class a layout file may
// name, the kit's own (UIKitPropertyTables) from the start; a new view class
// adds its own, and the loader looks up the nearest class of each view.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIViewPropertyTable.h"

#include <vector>

namespace vorel {

// Every class's table; the kit's own from the start.
class UIViewPropertyTables {
public:
    static UIViewPropertyTables& shared();
    // `table` lives as long as the program (a function's static).
    void add(const UIViewPropertyTable& table);
    // The table of the nearest class `view` is.
    const UIViewPropertyTable& tableFor(const UIView& view) const;

private:
    UIViewPropertyTables();
    std::vector<const UIViewPropertyTable*> m_tables;
};

} // namespace vorel
