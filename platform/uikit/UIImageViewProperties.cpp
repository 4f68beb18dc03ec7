/*
 * Ties the property names "image" and "contentMode" to UIImageView's setters, in a table that is
 * built on the first call, shared by later ones and linked to the table of the plain view's
 * properties. An empty content mode name selects ScaleToFill, as "scaleToFill" does.
 */
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKitPropertyTables.h"

namespace vorel {

const UIViewPropertyTable& uiImageViewProperties()
{
    using Row = UIViewPropertyTable::Row<UIImageView>;
    static const UIViewPropertyTable table = UIViewPropertyTable::of<UIImageView>("UIImageView", &uiViewProperties(),
        {
            Row::image("image", &UIImageView::setImage),
            Row::choice<UIViewContentMode>("contentMode",
                { { "", UIViewContentMode::ScaleToFill }, { "scaleToFill", UIViewContentMode::ScaleToFill },
                    { "aspectFit", UIViewContentMode::ScaleAspectFit },
                    { "aspectFill", UIViewContentMode::ScaleAspectFill }, { "center", UIViewContentMode::Center } },
                &UIImageView::setContentMode, UIViewContentMode::ScaleToFill),
        });
    return table;
}

} // namespace vorel
