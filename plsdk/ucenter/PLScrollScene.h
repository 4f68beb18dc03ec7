// Scenes of the user centre whose top view is a scroll view: the layout file
// adds its children to the scroll view itself, where they would not move;
// here they go into its content view, which scrolls.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIScrollView.h"

namespace vorel {

struct PLScrollScene {
    // Moves every subview of `scrollView` but its content view into the content view, in order.
    static void adoptSubviews(UIScrollView& scrollView);
    // Sets the content height to the bottom of the lowest view of the content and `bottomGap`.
    static void fitContentHeight(UIScrollView& scrollView, float bottomGap);
};

} // namespace vorel
