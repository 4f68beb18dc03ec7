// Scenes of the user centre whose top view is a scroll view: the layout file
// adds its children to the scroll view itself, where they would not move;
// here they go into its content view, which scrolls.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIScrollView.h"

#include <memory>
#include <string>

namespace vorel {

struct PLScrollScene {
    // The scene `identifier` of the user centre's storyboard wired to
    // `owner`, its last top view's children moved into the content view when
    // that view is a scroll view; null (logged) when the scene does not load.
    static std::unique_ptr<UILayout> loadScene(const std::string& identifier, UILayoutOwner& owner);
    // Moves every subview of `scrollView` but its content view into the
    // content view, in order; for a scene whose scroll view lies inside it.
    static void adoptSubviews(UIScrollView& scrollView);
    // Sets the content height to the bottom of the lowest view of the content and `bottomGap`.
    static void fitContentHeight(UIScrollView& scrollView, float bottomGap);
};

} // namespace vorel
