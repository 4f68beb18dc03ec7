// A glyph's coverage rows are tightly packed; Cairo's A8 surfaces want rows
// aligned to 4 bytes, so the coverage is copied into a surface of its own.
#include "platform/uikit/CairoGlyph.h"

#include "platform/coretext/CTFontFace.h"

#include <cairo.h>
#include <cmath>
#include <cstring>

namespace vorel {

void drawGlyph(cairo_t* cr, const CTGlyphBitmap& glyph, float x, float y, float scale, UIColor color)
{
    if (glyph.width < 1 || glyph.height < 1 || glyph.coverage.size() < size_t(glyph.width) * size_t(glyph.height)
        || !(scale > 0))
        return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, glyph.width, glyph.height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int row = 0; row < glyph.height; ++row)
        std::memcpy(data + size_t(row) * size_t(stride), &glyph.coverage[size_t(row) * size_t(glyph.width)],
            size_t(glyph.width));
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    if (matrix.xy == 0 && matrix.yx == 0 && std::abs(matrix.xx - scale) < 1e-4 && std::abs(matrix.yy - scale) < 1e-4) {
        // Only the scale and a move: the pen goes to the nearest whole device
        // pixel, so the coverage lands on pixels as it was rasterised.
        double deviceX = x;
        double deviceY = y;
        cairo_user_to_device(cr, &deviceX, &deviceY);
        cairo_identity_matrix(cr);
        cairo_mask_surface(cr, mask, std::round(deviceX) + glyph.left, std::round(deviceY) - glyph.top);
    } else {
        cairo_scale(cr, 1.0 / scale, 1.0 / scale);
        cairo_mask_surface(
            cr, mask, std::round(double(x) * scale) + glyph.left, std::round(double(y) * scale) - glyph.top);
    }
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

} // namespace vorel
