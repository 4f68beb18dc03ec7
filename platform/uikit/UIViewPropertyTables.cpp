/*
 * Keeps a registry of property tables, filled with the kit's own on first use, and picks the
 * deepest one that fits a view.
 */
#include "platform/uikit/UIViewPropertyTables.h"

#include "platform/uikit/UIKitPropertyTables.h"
#include "rt2/base/MainThread.h"

namespace vorel {

UIViewPropertyTables::UIViewPropertyTables()
{
    // uiViewProperties() must stay first, since tableFor() starts from the front entry without
    // testing it.
    for (const UIViewPropertyTable* table : { &uiViewProperties(), &uiLabelProperties(), &uiTextInputViewProperties(),
             &uiTextFieldProperties(), &uiButtonProperties(), &uiImageViewProperties() })
        add(*table);
}

UIViewPropertyTables& UIViewPropertyTables::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    static UIViewPropertyTables tables;
    return tables;
}

void UIViewPropertyTables::add(const UIViewPropertyTable& table)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_tables.push_back(&table);
}

const UIViewPropertyTable& UIViewPropertyTables::tableFor(const UIView& view) const
{
    VOREL_ASSERT_MAIN_THREAD();
    // UIView's table describes every view, so there is always one.
    const UIViewPropertyTable* nearest = m_tables.front();
    // Only a strictly deeper table replaces the current choice, so between matching tables of
    // equal depth the one added first wins.
    for (const UIViewPropertyTable* table : m_tables) {
        if (table->depth() > nearest->depth() && table->describes(view))
            nearest = table;
    }
    return *nearest;
}

} // namespace vorel
