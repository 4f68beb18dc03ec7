/*
 * Tells the layout loader which values of a label a layout file may set, by which key and through
 * which setter. Keys missing here are looked for in the base view's table it chains to, and the
 * words of a choice are translated to the enum before the setter runs.
 */
#include "platform/uikit/UIKitPropertyTables.h"
#include "platform/uikit/UILabel.h"

namespace vorel {

const UIViewPropertyTable& uiLabelProperties()
{
    using Row = UIViewPropertyTable::Row<UILabel>;
    // Built on the first call and then shared, so the returned reference stays valid. `textColor`
    // and `text` may be set in either order: setText() uses the current colour, and setTextColor()
    // recolours the current text.
    static const UIViewPropertyTable table = UIViewPropertyTable::of<UILabel>("UILabel", &uiViewProperties(),
        {
            Row::font(&UILabel::setFont),
            Row::choice<NSTextAlignment>("textAlignment",
                { { "", NSTextAlignment::Left }, { "left", NSTextAlignment::Left },
                    { "center", NSTextAlignment::Center }, { "right", NSTextAlignment::Right } },
                &UILabel::setTextAlignment, NSTextAlignment::Left),
            Row::number("lines", [](UILabel& label, float lines) { label.setNumberOfLines(int32_t(lines)); }),
            // The words of the layout files' nib origins; left out, UIKit's default.
            Row::choice<NSLineBreakMode>("lineBreakMode",
                { { "", NSLineBreakMode::ByTruncatingTail }, { "wordWrap", NSLineBreakMode::ByWordWrapping },
                    { "characterWrap", NSLineBreakMode::ByCharWrapping }, { "clip", NSLineBreakMode::ByClipping },
                    { "headTruncation", NSLineBreakMode::ByTruncatingHead },
                    { "tailTruncation", NSLineBreakMode::ByTruncatingTail },
                    { "middleTruncation", NSLineBreakMode::ByTruncatingMiddle } },
                &UILabel::setLineBreakMode, NSLineBreakMode::ByTruncatingTail),
            Row::color("textColor", &UILabel::setTextColor),
            Row::text(
                "text", [](UILabel& label, const std::string& text) { label.setText(text); }, std::string()),
        });
    return table;
}

} // namespace vorel
