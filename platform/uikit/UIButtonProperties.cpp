/*
 * Lists the button properties that can be set by name, each row tying a name to a setter of
 * UIButton. The table is built on top of the plain view's table. Rows for a single state go
 * through a small function that supplies the state, since the per-state setters take it as a
 * second argument.
 */
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKitPropertyTables.h"

namespace vorel {

const UIViewPropertyTable& uiButtonProperties()
{
    using Row = UIViewPropertyTable::Row<UIButton>;
    // Built at the first call and kept for the rest of the program, so callers may hold the
    // reference.
    static const UIViewPropertyTable table = UIViewPropertyTable::of<UIButton>("UIButton", &uiViewProperties(),
        {
            Row::text("title", &UIButton::setTitle, std::string()),
            Row::color("titleColor", &UIButton::setTitleColor),
            Row::font(&UIButton::setTitleFont),
            Row::image("image",
                [](UIButton& button, std::shared_ptr<const UIImage> image) {
                    button.setImageForState(std::move(image), UIControlStateNormal);
                }),
            // The selected state's own title, colour and image: a toggled
            // button shows which state it is in.
            Row::text("selectedTitle",
                [](UIButton& button, std::string title) {
                    // Until this is set, the selected state shows the normal title.
                    button.setTitleForState(std::move(title), UIControlStateSelected);
                }),
            Row::color("selectedTitleColor",
                [](UIButton& button, UIColor color) { button.setTitleColorForState(color, UIControlStateSelected); }),
            Row::image("selectedImage",
                [](UIButton& button, std::shared_ptr<const UIImage> image) {
                    button.setImageForState(std::move(image), UIControlStateSelected);
                }),
            Row::image("backgroundImage",
                [](UIButton& button, std::shared_ptr<const UIImage> image) {
                    button.setBackgroundImageForState(std::move(image), UIControlStateNormal);
                }),
        });
    return table;
}

} // namespace vorel
