// A view's alpha applies to it and its subviews as one picture (a Cairo
// group), as a layer's opacity does; views at full alpha paint directly, so
// the common case costs no extra surface. The shadow is the view's shape
// offset and softened by a few widening layers: a cheap stand-in for a blur.
#include "platform/uikit/ViewPainter.h"

#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace vorel {

namespace {

void setColor(cairo_t* cr, UIColor color, float alpha = 1)
{
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * alpha);
}

void paintShadow(cairo_t* cr, const UIView& view, const CALayerStyle& layer)
{
    const CGRect box = view.bounds();
    const float opacity = std::clamp(layer.shadowOpacity, 0.0f, 1.0f) * layer.shadowColor.alpha;
    if (opacity <= 0 || box.width <= 0 || box.height <= 0)
        return;
    const int steps = std::clamp(int(std::ceil(layer.shadowRadius)), 1, 6);
    const float spread = std::max(layer.shadowRadius, 0.0f);
    for (int i = steps; i >= 1; --i) {
        const float grow = spread * float(i) / float(steps);
        const CGRect shape { box.x + layer.shadowOffset.width - grow, box.y + layer.shadowOffset.height - grow,
            box.width + 2 * grow, box.height + 2 * grow };
        addRoundedRectPath(cr, shape, layer.cornerRadius + grow, layer.maskedCorners);
        setColor(cr, layer.shadowColor.withAlpha(1), opacity / float(steps + 1));
        cairo_fill(cr);
    }
    addRoundedRectPath(cr,
        { box.x + layer.shadowOffset.width, box.y + layer.shadowOffset.height, box.width, box.height },
        layer.cornerRadius, layer.maskedCorners);
    setColor(cr, layer.shadowColor.withAlpha(1), opacity / float(steps + 1));
    cairo_fill(cr);
}

void paintView(UIView& view, cairo_t* cr, float scale, bool isRoot)
{
    if (view.isHidden() || view.alpha() < 0.01f)
        return;
    const CGRect frame = view.frame();
    const CGRect box = view.bounds();
    const CALayerStyle& layer = view.layer();
    cairo_save(cr);
    if (!isRoot) {
        cairo_translate(cr, frame.x, frame.y);
        if (const CGAffineTransform t = view.transform(); !t.isIdentity()) {
            cairo_translate(cr, box.width / 2, box.height / 2);
            cairo_matrix_t matrix;
            cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
            cairo_transform(cr, &matrix);
            cairo_translate(cr, -box.width / 2, -box.height / 2);
        }
    }
    const bool grouped = view.alpha() < 1;
    if (grouped)
        cairo_push_group(cr);
    if (!layer.masksToBounds)
        paintShadow(cr, view, layer);
    if (const UIColor background = view.backgroundColor(); background.alpha > 0) {
        addRoundedRectPath(cr, box, layer.cornerRadius, layer.maskedCorners);
        setColor(cr, background);
        cairo_fill(cr);
    }
    cairo_save(cr);
    if (layer.masksToBounds) {
        addRoundedRectPath(cr, box, layer.cornerRadius, layer.maskedCorners);
        cairo_clip(cr);
    }
    view.drawContent(cr, scale);
    for (UIView* subview : view.subviews())
        paintView(*subview, cr, scale, false);
    cairo_restore(cr);
    if (layer.borderWidth > 0 && layer.borderColor.alpha > 0) {
        // The border lies inside the bounds, over the content, as a layer's does.
        const float half = layer.borderWidth / 2;
        addRoundedRectPath(cr, { half, half, box.width - layer.borderWidth, box.height - layer.borderWidth },
            std::max(layer.cornerRadius - half, 0.0f), layer.maskedCorners);
        cairo_set_line_width(cr, layer.borderWidth);
        setColor(cr, layer.borderColor);
        cairo_stroke(cr);
    }
    if (grouped) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}

} // namespace

void addRoundedRectPath(cairo_t* cr, CGRect rect, float radius, uint32_t corners)
{
    const double r = std::clamp(double(radius), 0.0, std::min(rect.width, rect.height) / 2.0);
    if (r <= 0 || !(corners & UIRectCornerAllCorners)) {
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
        return;
    }
    const double left = rect.x;
    const double top = rect.y;
    const double right = double(rect.x) + rect.width;
    const double bottom = double(rect.y) + rect.height;
    const auto radiusOf = [&](uint32_t corner) { return corners & corner ? r : 0.0; };
    const double topLeft = radiusOf(UIRectCornerTopLeft);
    const double topRight = radiusOf(UIRectCornerTopRight);
    const double bottomRight = radiusOf(UIRectCornerBottomRight);
    const double bottomLeft = radiusOf(UIRectCornerBottomLeft);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, left + topLeft, top);
    cairo_line_to(cr, right - topRight, top);
    if (topRight > 0)
        cairo_arc(cr, right - topRight, top + topRight, topRight, -M_PI / 2, 0);
    cairo_line_to(cr, right, bottom - bottomRight);
    if (bottomRight > 0)
        cairo_arc(cr, right - bottomRight, bottom - bottomRight, bottomRight, 0, M_PI / 2);
    cairo_line_to(cr, left + bottomLeft, bottom);
    if (bottomLeft > 0)
        cairo_arc(cr, left + bottomLeft, bottom - bottomLeft, bottomLeft, M_PI / 2, M_PI);
    cairo_line_to(cr, left, top + topLeft);
    if (topLeft > 0)
        cairo_arc(cr, left + topLeft, top + topLeft, topLeft, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void paintViewTree(UIView& root, cairo_t* cr, float scale)
{
    paintView(root, cr, scale, true);
}

} // namespace vorel
