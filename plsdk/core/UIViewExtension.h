// The SDK's helpers on views: frame accessors that change one value of the
// frame and keep the rest, and the layer looks the screens share (borders,
// rounded and partly rounded corners, the soft grey shadow).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIView.h"

namespace vorel {

struct UIViewExtension {
    static float x(const UIView& view) { return view.frame().x; }
    static void setX(UIView& view, float value);
    static float y(const UIView& view) { return view.frame().y; }
    static void setY(UIView& view, float value);
    static float centerX(const UIView& view) { return view.center().x; }
    static void setCenterX(UIView& view, float value);
    static float centerY(const UIView& view) { return view.center().y; }
    static void setCenterY(UIView& view, float value);
    static float width(const UIView& view) { return view.frame().width; }
    static void setWidth(UIView& view, float value);
    static float height(const UIView& view) { return view.frame().height; }
    static void setHeight(UIView& view, float value);
    static CGSize size(const UIView& view) { return view.frame().size(); }
    static void setSize(UIView& view, CGSize value);
    static CGPoint origin(const UIView& view) { return { view.frame().x, view.frame().y }; }
    static void setOrigin(UIView& view, CGPoint value);
    static float left(const UIView& view) { return x(view); }
    static void setLeft(UIView& view, float value) { setX(view, value); }
    static float top(const UIView& view) { return y(view); }
    static void setTop(UIView& view, float value) { setY(view, value); }
    // x + width; setting it moves x to the value less the width.
    static float right(const UIView& view) { return view.frame().x + view.frame().width; }
    static void setRight(UIView& view, float value);
    // y + height; setting it moves y likewise.
    static float bottom(const UIView& view) { return view.frame().y + view.frame().height; }
    static void setBottom(UIView& view, float value);

    static void setLayerBorderWidthBorderColor(UIView& view, float width, UIColor color);
    // Rounds all corners and clips to the bounds.
    static void setLayerCornerRadius(UIView& view, float radius);
    // Rounds only `corners` (a UIRectCorner set), clipping to that shape.
    static void setCornerRadiusCorners(UIView& view, float radius, uint32_t corners);
    static void setShadowWithCornerRadiusShadowRadiusShadowOffset(
        UIView& view, float cornerRadius, float shadowRadius, CGSize offset);
    static void setShadowWithRadius(UIView& view, float radius);
    static void setShadow(UIView& view);
};

} // namespace vorel
