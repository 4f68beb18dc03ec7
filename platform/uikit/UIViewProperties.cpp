/*
 * Builds the table of layout properties that every view takes; it has no base, so it ends the
 * chain of any table built over it.
 */
#include "platform/uikit/UIKitPropertyTables.h"
#include "platform/uikit/UIView.h"

namespace vorel {

namespace {

// A row that changes one part of the view's layer style.
template <typename T> std::function<void(UIView&, T)> layerPart(T CALayerStyle::*part)
{
    // The whole style is read, changed in one part and set back, so parts set by earlier rows
    // survive.
    return [part](UIView& view, T value) {
        CALayerStyle style = view.layer();
        style.*part = value;
        view.setLayer(style);
    };
}

} // namespace

const UIViewPropertyTable& uiViewProperties()
{
    using Row = UIViewPropertyTable::Row<UIView>;
    // Other tables may keep this address, so the table is a static. Without their keys, "id",
    // "tag" and "alpha" are reset to empty, 0 and 1; the other rows have no fallback.
    static const UIViewPropertyTable table = UIViewPropertyTable::of<UIView>("UIView", nullptr,
        {
            Row::frame("frame", &UIView::setFrame),
            Row::flag("hidden", &UIView::setHidden),
            Row::text("id", &UIView::setIdentifier, std::string()),
            Row::number(
                "tag", [](UIView& view, float tag) { view.setTag(int64_t(tag)); }, 0.0f),
            Row::number("alpha", &UIView::setAlpha, 1.0f),
            Row::color("backgroundColor", &UIView::setBackgroundColor),
            Row::number("cornerRadius", layerPart(&CALayerStyle::cornerRadius)),
            Row::number("borderWidth", layerPart(&CALayerStyle::borderWidth)),
            Row::color("borderColor", layerPart(&CALayerStyle::borderColor)),
            Row::flag("clipsToBounds", layerPart(&CALayerStyle::masksToBounds)),
        });
    return table;
}

} // namespace vorel
