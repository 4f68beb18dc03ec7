// A view's alpha applies to it and its subviews as one picture (a Cairo
// group), as a layer's opacity does; views at full alpha paint directly, so
// the common case costs no extra surface.
//
// A Cairo context that fails once stays failed and draws nothing more, and
// saving and restoring its state does not mend it. So no view hands Cairo a
// map it cannot undo (a scale of 0, as the loading dots have when they
// vanish, or values that are not finite): such a view and its subviews are
// passed over. What else fails is found where it happens: the context is
// checked after each view's own painting, and the painting stops there,
// naming the view, so that its caller paints again on a new context
// without it.
#include "platform/uikit/ViewPainter.h"

#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vorel {

namespace {

// A blur wider than this many points is drawn at this width.
constexpr float maximumShadowRadius = 100;
// A shadow whose mask would be wider or taller than this is not drawn.
constexpr double maximumMaskSide = 16384;

void setColor(cairo_t* cr, UIColor color, float alpha = 1)
{
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * alpha);
}

// One pass of a box blur along a line of `count` values `step` bytes apart:
// each value becomes the mean of the 2 × `reach` + 1 around it, with zeros
// past the ends. `line` is scratch of `count` bytes.
void boxBlurLine(uint8_t* values, int count, ptrdiff_t step, int reach, std::vector<uint8_t>& line)
{
    for (int i = 0; i < count; ++i)
        line[size_t(i)] = values[i * step];
    const int width = 2 * reach + 1;
    int sum = 0;
    for (int i = 0; i < std::min(reach, count); ++i)
        sum += line[size_t(i)];
    for (int i = 0; i < count; ++i) {
        if (i + reach < count)
            sum += line[size_t(i + reach)];
        if (i - reach - 1 >= 0)
            sum -= line[size_t(i - reach - 1)];
        values[i * step] = uint8_t((sum + width / 2) / width);
    }
}

// The shadow is the view's (rounded) shape, drawn into a coverage mask at the
// store's scale and blurred by three box passes each way (close to a
// Gaussian), whose reach adds up to the shadow radius rounded up to whole
// pixels a pass. The blur is cut at the radius (CALayerStyle::shadowRect),
// the area the view marks for redrawing: what it spread past that stayed on
// the screen after the view moved.
void paintShadow(cairo_t* cr, const UIView& view, const CALayerStyle& layer, float scale)
{
    const CGRect box = view.bounds();
    const float opacity = std::clamp(layer.shadowOpacity, 0.0f, 1.0f) * layer.shadowColor.alpha;
    if (!(opacity > 0) || !(box.width > 0) || !(box.height > 0) || !(scale > 0) || !std::isfinite(layer.shadowRadius)
        || !std::isfinite(layer.shadowOffset.width) || !std::isfinite(layer.shadowOffset.height))
        return;
    constexpr int passes = 3;
    const int reach = int(std::ceil(std::clamp(layer.shadowRadius, 0.0f, maximumShadowRadius) * scale / passes));
    const int pad = passes * reach;
    const double width = std::ceil(double(box.width) * scale) + 2 * pad;
    const double height = std::ceil(double(box.height) * scale) + 2 * pad;
    if (width > maximumMaskSide || height > maximumMaskSide)
        return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, int(width), int(height));
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* shape = cairo_create(mask);
    cairo_translate(shape, pad, pad);
    cairo_scale(shape, scale, scale);
    addRoundedRectPath(shape, { 0, 0, box.width, box.height }, layer.cornerRadius, layer.maskedCorners);
    cairo_fill(shape);
    cairo_destroy(shape);
    cairo_surface_flush(mask);
    if (reach > 0) {
        uint8_t* data = cairo_image_surface_get_data(mask);
        const ptrdiff_t stride = cairo_image_surface_get_stride(mask);
        std::vector<uint8_t> line(size_t(std::max(width, height)));
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < int(height); ++y)
                boxBlurLine(data + y * stride, int(width), 1, reach, line);
            for (int x = 0; x < int(width); ++x)
                boxBlurLine(data + x, int(height), stride, reach, line);
        }
        cairo_surface_mark_dirty(mask);
    }
    cairo_save(cr);
    const CGRect marked = layer.shadowRect(box);
    cairo_rectangle(cr, marked.x, marked.y, marked.width, marked.height);
    cairo_clip(cr);
    cairo_translate(
        cr, box.x + layer.shadowOffset.width - pad / scale, box.y + layer.shadowOffset.height - pad / scale);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    setColor(cr, layer.shadowColor.withAlpha(1), opacity);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

// Whether Cairo can take `m` as its map: finite, and one it can undo.
bool isDrawableMatrix(const cairo_matrix_t& m)
{
    const double determinant = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy)
        && std::isfinite(m.x0) && std::isfinite(m.y0) && std::isfinite(determinant) && determinant != 0;
}

// The map `outer` (of a superview's bounds) with `view`'s frame origin and
// its transform about its centre applied first: the map of its bounds.
cairo_matrix_t viewMatrix(const UIView& view, const cairo_matrix_t& outer)
{
    const CGRect frame = view.frame();
    const double cx = double(frame.width) / 2;
    const double cy = double(frame.height) / 2;
    const CGAffineTransform t = view.transform();
    cairo_matrix_t local;
    cairo_matrix_init(&local, t.a, t.b, t.c, t.d, t.tx + cx + frame.x - (t.a * cx + t.c * cy),
        t.ty + cy + frame.y - (t.b * cx + t.d * cy));
    cairo_matrix_t matrix;
    cairo_matrix_multiply(&matrix, &local, &outer);
    return matrix;
}

// Paints `view` and its subviews; returns the view whose painting left `cr`
// in error, or null. The context is not restored after an error: it is of
// no more use.
const UIView* paintView(UIView& view, cairo_t* cr, float scale, bool isRoot, std::span<const UIView* const> skipped)
{
    if (view.isHidden() || view.alpha() < 0.01f || std::ranges::find(skipped, &view) != skipped.end())
        return nullptr;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    if (!isRoot) {
        matrix = viewMatrix(view, matrix);
        if (!isDrawableMatrix(matrix))
            return nullptr;
    }
    const CGRect box = view.bounds();
    const CALayerStyle& layer = view.layer();
    const auto failed = [cr, &view]() { return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? nullptr : &view; };
    cairo_save(cr);
    cairo_set_matrix(cr, &matrix);
    const bool grouped = view.alpha() < 1;
    if (grouped)
        cairo_push_group(cr);
    if (!layer.masksToBounds)
        paintShadow(cr, view, layer, scale);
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
    if (const UIView* fault = failed())
        return fault;
    for (UIView* subview : view.subviews()) {
        if (const UIView* fault = paintView(*subview, cr, scale, false, skipped))
            return fault;
    }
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
    return failed();
}

} // namespace

void addRoundedRectPath(cairo_t* cr, CGRect rect, float radius, uint32_t corners)
{
    const double r = std::clamp(double(radius), 0.0, std::min(rect.width, rect.height) / 2.0);
    if (!(r > 0) || !(corners & UIRectCornerAllCorners)) {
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

const UIView* paintViewTree(UIView& root, cairo_t* cr, float scale, std::span<const UIView* const> skipped)
{
    return paintView(root, cr, scale, true, skipped);
}

bool viewTreePaints(const UIView& root)
{
    if (root.isHidden() || root.alpha() < 0.01f)
        return false;
    const CGRect box = root.bounds();
    const CALayerStyle& layer = root.layer();
    if (box.width > 0 && box.height > 0
        && (root.backgroundColor().alpha > 0 || (layer.borderWidth > 0 && layer.borderColor.alpha > 0)
            || (!layer.masksToBounds && layer.shadowOpacity > 0 && layer.shadowColor.alpha > 0) || root.hasContent()))
        return true;
    for (const UIView* subview : root.subviews()) {
        if (viewTreePaints(*subview))
            return true;
    }
    return false;
}

} // namespace vorel
