// A glyph's rows are tightly packed; Cairo's surfaces want rows aligned to 4
// bytes, so the glyph is copied into a surface of its own: an A8 mask painted
// in the text's colour, or for a colour glyph an ARGB32 image painted as it
// is, with the text colour's alpha.
#include "platform/uikit/CairoGlyph.h"

#include "platform/coretext/CTFontFace.h"

#include <cairo.h>
#include <cmath>
#include <cstring>

namespace vorel {

namespace {

// The glyph's pixels as a Cairo surface; null when Cairo cannot make one.
cairo_surface_t* glyphSurface(const CTGlyphBitmap& glyph)
{
    cairo_surface_t* surface = cairo_image_surface_create(
        glyph.isColor() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_A8, glyph.width, glyph.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < glyph.height; ++row) {
        unsigned char* out = data + size_t(row) * size_t(stride);
        if (!glyph.isColor()) {
            std::memcpy(out, &glyph.coverage[size_t(row) * size_t(glyph.width)], size_t(glyph.width));
            continue;
        }
        // Premultiplied RGBA bytes into Cairo's native-endian ARGB words.
        const uint8_t* in = &glyph.color[size_t(row) * size_t(glyph.width) * 4];
        for (int x = 0; x < glyph.width; ++x, in += 4) {
            const uint32_t pixel = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
            std::memcpy(out + size_t(x) * 4, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace

void drawGlyph(cairo_t* cr, const CTGlyphBitmap& glyph, float x, float y, float scale, UIColor color)
{
    if (!glyph.isComplete() || !(scale > 0))
        return;
    cairo_surface_t* surface = glyphSurface(glyph);
    if (!surface)
        return;
    cairo_save(cr);
    double left = 0;
    double top = 0;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    if (matrix.xy == 0 && matrix.yx == 0 && std::abs(matrix.xx - scale) < 1e-4 && std::abs(matrix.yy - scale) < 1e-4) {
        // Only the scale and a move: the pen goes to the nearest whole device
        // pixel, so the glyph lands on pixels as it was rasterised.
        double deviceX = x;
        double deviceY = y;
        cairo_user_to_device(cr, &deviceX, &deviceY);
        cairo_identity_matrix(cr);
        left = std::round(deviceX) + glyph.left;
        top = std::round(deviceY) - glyph.top;
    } else {
        cairo_scale(cr, 1.0 / scale, 1.0 / scale);
        left = std::round(double(x) * scale) + glyph.left;
        top = std::round(double(y) * scale) - glyph.top;
    }
    if (glyph.isColor()) {
        cairo_set_source_surface(cr, surface, left, top);
        cairo_rectangle(cr, left, top, glyph.width, glyph.height);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, color.alpha);
    } else {
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        cairo_mask_surface(cr, surface, left, top);
    }
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

} // namespace vorel
