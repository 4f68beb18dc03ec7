/*
 * Ties property names to the setters of the text input classes, in two tables that each name their
 * base class's table: the field's names the text input's, which names the plain view's. Each is a
 * function-local static, so asking for the field's table first builds the ones it rests on.
 */
#include "platform/uikit/UIKitPropertyTables.h"
#include "platform/uikit/UITextField.h"

namespace vorel {

const UIViewPropertyTable& uiTextInputViewProperties()
{
    using Row = UIViewPropertyTable::Row<UITextInputView>;
    static const UIViewPropertyTable table
        = UIViewPropertyTable::of<UITextInputView>("UITextInputView", &uiViewProperties(),
            {
                Row::font(&UITextInputView::setFont),
                Row::choice<NSTextAlignment>("textAlignment",
                    { { "", NSTextAlignment::Left }, { "left", NSTextAlignment::Left },
                        { "center", NSTextAlignment::Center }, { "right", NSTextAlignment::Right } },
                    &UITextInputView::setTextAlignment, NSTextAlignment::Left),
                Row::color("textColor", &UITextInputView::setTextColor),
            });
    return table;
}

const UIViewPropertyTable& uiTextFieldProperties()
{
    using Row = UIViewPropertyTable::Row<UITextField>;
    // The setter behind "secure" is inherited, yet the name is offered for fields only. A
    // "rightInset" of -5 ends up as 0, since setRightInset() clamps it.
    static const UIViewPropertyTable table
        = UIViewPropertyTable::of<UITextField>("UITextField", &uiTextInputViewProperties(),
            {
                Row::flag("secure", &UITextField::setSecureTextEntry),
                Row::number("rightInset", &UITextField::setRightInset),
                Row::text("placeholder", &UITextField::setPlaceholder, std::string()),
                Row::text(
                    "text", [](UITextField& field, const std::string& text) { field.setText(text); }, std::string()),
            });
    return table;
}

} // namespace vorel
