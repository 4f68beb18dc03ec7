// Painting a view tree on Cairo: each view's shadow, background, content
// (UIView::drawContent), subviews and border, at its alpha, through its
// transform about its centre, its subviews clipped to its rounded bounds when
// it masks to them. Window backing stores paint with it.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"

#include <cstdint>
#include <span>

typedef struct _cairo cairo_t;

namespace vorel {

class UIView;

// Paints `root` and its visible subviews into `cr`, whose user space is the
// root's bounds in points and whose device pixels are `scale` times them.
// The root's own origin (its place on the screen) is not applied. A view
// under a map Cairo cannot undo (a scale of 0 on an axis, values that are
// not finite) paints nothing, nor do its subviews; the views in `skipped`
// and their subviews neither. Returns null, or the view whose painting left
// `cr` in error: the painting stopped there, and `cr` draws nothing more.
const UIView* paintViewTree(UIView& root, cairo_t* cr, float scale, std::span<const UIView* const> skipped = {});

// Whether paintViewTree() would paint any pixel: some shown view (neither it
// nor a superview hidden or below 0.01 alpha) of some area has a background,
// a border, a shadow or content (UIView::hasContent).
bool viewTreePaints(const UIView& root);

// Adds to `cr`'s path the rectangle `rect` with the corners in `corners`
// (a UIRectCorner set) rounded by `radius` (no more than half a side).
void addRoundedRectPath(cairo_t* cr, CGRect rect, float radius, uint32_t corners);

} // namespace vorel
