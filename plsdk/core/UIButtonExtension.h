// The SDK's helpers on buttons: placing the image and the title apart by a
// space in one of four arrangements, background colours per state, and bar
// button items made of an image button.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationItem.h"

#include <functional>
#include <memory>
#include <string>

namespace vorel {

struct UIButtonExtension {
    // Style 0: image above the title; 1: image left of the title; 2: image
    // below the title; 3: image right of the title; any other: unchanged.
    // The image and the title stand `space` apart.
    static void layoutButtonWithEdgeInsetsStyleImageTitleSpace(UIButton& button, int style, float space);
    // The background image for `state` becomes a 1 × 1 image of `color`.
    static void setBackgroundColorForState(UIButton& button, UIColor color, uint32_t state);
    // A bar button item owning a button with the SDK image `image` as its
    // background (`highImage` while highlighted) that calls `action` on a
    // tap; the button is `size` big, or as big as `image` when `size` is zero.
    static std::shared_ptr<UIBarButtonItem> itemWithTargetActionImageHighImageSize(
        std::function<void()> action, const std::string& image, const std::string& highImage, CGSize size);
};

} // namespace vorel
