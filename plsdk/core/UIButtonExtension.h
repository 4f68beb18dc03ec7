// The SDK's helpers on buttons: placing the image and the title apart by a
// space in one of four arrangements, and background colours per state.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"

namespace vorel {

struct UIButtonExtension {
    // Style 0: image above the title; 1: image left of the title; 2: image
    // below the title; 3: image right of the title; any other: unchanged.
    // The image and the title stand `space` apart.
    static void layoutButtonWithEdgeInsetsStyleImageTitleSpace(UIButton& button, int style, float space);
    // The background image for `state` becomes a 1 × 1 image of `color`.
    static void setBackgroundColorForState(UIButton& button, UIColor color, uint32_t state);
};

} // namespace vorel
