// UITabBarItem: what a screen shows as its button in a tab bar: a title and
// the pictures of its normal and selected states, drawn as they are.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImage.h"

#include <memory>
#include <string>

namespace vorel {

struct UITabBarItem {
    // Empty: the screen's title.
    std::string title;
    std::shared_ptr<const UIImage> image;
    std::shared_ptr<const UIImage> selectedImage;
};

} // namespace vorel
