/*
 * Changes one aspect of a view's frame, centre or layer by reading the present value, altering a
 * copy and setting the whole back. What a setter does not name therefore keeps its earlier value.
 * The corner and shadow setters write some of the same layer fields, the radius and the masking,
 * so among them the last call decides.
 */
#include "plsdk/core/UIViewExtension.h"

#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

// The member pointer lets one helper serve x, y, width and height. It only returns a changed copy;
// the view moves when the caller sets it.
CGRect with(const UIView& view, float CGRect::*member, float value)
{
    CGRect frame = view.frame();
    frame.*member = value;
    return frame;
}

} // namespace

void UIViewExtension::setX(UIView& view, float value)
{
    VOREL_ASSERT_MAIN_THREAD();
    view.setFrame(with(view, &CGRect::x, value));
}

void UIViewExtension::setY(UIView& view, float value)
{
    VOREL_ASSERT_MAIN_THREAD();
    view.setFrame(with(view, &CGRect::y, value));
}

void UIViewExtension::setCenterX(UIView& view, float value)
{
    VOREL_ASSERT_MAIN_THREAD();
    view.setCenter({ value, view.center().y });
}

void UIViewExtension::setCenterY(UIView& view, float value)
{
    VOREL_ASSERT_MAIN_THREAD();
    view.setCenter({ view.center().x, value });
}

void UIViewExtension::setWidth(UIView& view, float value)
{
    VOREL_ASSERT_MAIN_THREAD();
    view.setFrame(with(view, &CGRect::width, value));
}

void UIViewExtension::setHeight(UIView& view, float value)
{
    VOREL_ASSERT_MAIN_THREAD();
    view.setFrame(with(view, &CGRect::height, value));
}

void UIViewExtension::setSize(UIView& view, CGSize value)
{
    VOREL_ASSERT_MAIN_THREAD();
    view.setFrame({ view.frame().x, view.frame().y, value.width, value.height });
}

void UIViewExtension::setOrigin(UIView& view, CGPoint value)
{
    VOREL_ASSERT_MAIN_THREAD();
    view.setFrame({ value.x, value.y, view.frame().width, view.frame().height });
}

// Moves the view and keeps its width: a right edge of 300 on a view 100 wide gives x = 200. Set
// the width first, as changing it later moves the edge.
void UIViewExtension::setRight(UIView& view, float value)
{
    VOREL_ASSERT_MAIN_THREAD();
    setX(view, value - view.frame().width);
}

// Like setRight, this depends on the present height: a bottom of 100 at height 40 gives y = 60.
void UIViewExtension::setBottom(UIView& view, float value)
{
    VOREL_ASSERT_MAIN_THREAD();
    setY(view, value - view.frame().height);
}

void UIViewExtension::setLayerBorderWidthBorderColor(UIView& view, float width, UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    CALayerStyle style = view.layer();
    style.borderWidth = width;
    style.borderColor = color;
    view.setLayer(style);
}

void UIViewExtension::setLayerCornerRadius(UIView& view, float radius)
{
    VOREL_ASSERT_MAIN_THREAD();
    CALayerStyle style = view.layer();
    style.cornerRadius = radius;
    // Written out so that a narrower choice left by setCornerRadiusCorners does not survive.
    style.maskedCorners = UIRectCornerAllCorners;
    style.masksToBounds = true;
    view.setLayer(style);
}

void UIViewExtension::setCornerRadiusCorners(UIView& view, float radius, uint32_t corners)
{
    VOREL_ASSERT_MAIN_THREAD();
    CALayerStyle style = view.layer();
    style.cornerRadius = radius;
    // Bits outside the known corners are dropped.
    style.maskedCorners = corners & UIRectCornerAllCorners;
    style.masksToBounds = true;
    view.setLayer(style);
}

void UIViewExtension::setShadowWithCornerRadiusShadowRadiusShadowOffset(
    UIView& view, float cornerRadius, float shadowRadius, CGSize offset)
{
    VOREL_ASSERT_MAIN_THREAD();
    CALayerStyle style = view.layer();
    style.shadowColor = UIColor::rgb(230, 230, 230);
    // A shadow falls outside the view's bounds, and masking would clip it away. With masking off,
    // subviews are no longer cut to the round corners either.
    style.masksToBounds = false;
    // The masked corners are not reset here, so an earlier choice of corners still holds for this
    // radius.
    style.cornerRadius = cornerRadius;
    style.shadowRadius = shadowRadius;
    style.shadowOffset = offset;
    style.shadowOpacity = 0.9f;
    view.setLayer(style);
}

void UIViewExtension::setShadowWithRadius(UIView& view, float radius)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The radius is that of the corners; the shadow's own stays 3, and with no offset it spreads
    // evenly on all sides.
    setShadowWithCornerRadiusShadowRadiusShadowOffset(view, radius, 3, { 0, 0 });
}

void UIViewExtension::setShadow(UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    setShadowWithCornerRadiusShadowRadiusShadowOffset(view, 5, 3, { 0, 0 });
}

} // namespace vorel
