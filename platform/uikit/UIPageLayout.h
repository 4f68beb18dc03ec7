// The SDK's screens are drawn for a phone held upright, 375 × 667 points. A
// desktop window has whatever shape its user gives it and nothing turns it,
// so every screen is laid out for the window it is in by one rule:
// - a page in a navigation controller is a phone-wide column in the middle
//   of the window, under bars that span the window; a page whose own layout
//   stretches (it places its column itself) says so and takes the width;
// - in a view drawn for the phone (its width, a page's height), a part that
//   spans the view or most of it follows the view's length, a part at an
//   edge keeps to that edge, a card (a box in the middle, clear of the
//   edges) stays in the middle, never above the view's top, and other parts
//   keep their place from the top, as stacked content;
// - the areas beside a page's column scroll the page (besideColumn()).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"

namespace vorel {

class UIView;

namespace UIPageLayout {

constexpr float phoneWidth = 375;
// The least height of a page drawn for the phone (under a bar, above a tab bar).
constexpr float minimumPageHeight = 480;

// The column of `box`: as wide as a phone (or `box`, when narrower), centred, as high as `box`.
CGRect column(CGRect box);
// The areas beside a page's column belong to the page, as a web page's
// margins do: for `point` (of `side`'s bounds) beside the column `column` (a
// view in `side`'s tree) and within its height, the view of the column at
// its nearest edge at that height (at its middle when nothing scrolls at the
// edge: a list inset from it), whose scroll views a wheel turn or a drag
// there moves (UIView::scrollStandIn()); null elsewhere. Taps there stay
// `side`'s.
UIView* besideColumn(UIView& side, UIView& column, CGPoint point);
// Whether `view`, as a layout file made it, is a screen or page drawn for
// the phone: as wide as it and as high as a page, and no scroll view.
bool isDrawnForPhone(const UIView& view);
// Gives each subview of `view`, laid out at the phone's size, the
// autoresizing that keeps it so at any other size.
void followPhoneDesign(UIView& view);

} // namespace UIPageLayout

} // namespace vorel
