// TSQImageTitleBtn: a button from a layout file that puts its image above
// its title, 10 points apart, once it is loaded.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"

namespace vorel {

class TSQImageTitleBtn : public UIButton {
public:
    using UIButton::UIButton;
    void awakeFromNib() override;
};

} // namespace vorel
