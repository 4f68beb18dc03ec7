// The property tables of the kit's own view classes, each in a file of its
// own; a subclass's table chains to its base class's from here.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIViewPropertyTable.h"

namespace vorel {

// frame, id, tag, alpha, hidden, backgroundColor, cornerRadius, borderWidth, borderColor, clipsToBounds.
const UIViewPropertyTable& uiViewProperties();
// font, textAlignment, lines, lineBreakMode, textColor, text.
const UIViewPropertyTable& uiLabelProperties();
// font, textAlignment, textColor (text fields and text views).
const UIViewPropertyTable& uiTextInputViewProperties();
// secure, placeholder, text.
const UIViewPropertyTable& uiTextFieldProperties();
// font, title, titleColor, image, selectedTitle, selectedTitleColor, selectedImage, backgroundImage.
const UIViewPropertyTable& uiButtonProperties();
// image, contentMode.
const UIViewPropertyTable& uiImageViewProperties();

} // namespace vorel
