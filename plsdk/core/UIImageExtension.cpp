/*
 * Paints a linear gradient with cairo and copies the pixels into an RGBA image. The gradient type
 * picks the two ends of the line, the colours become stops along it, and the painted words are
 * then taken apart into bytes. The cairo objects sit in unique_ptrs with the deleters below, so a
 * return on failure frees them too.
 */
#include "plsdk/core/UIImageExtension.h"

#include "rt2/base/MainThread.h"

#include <cairo.h>
#include <cmath>
#include <cstring>

namespace vorel {

namespace {

struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct PatternFree {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};

} // namespace

std::shared_ptr<const UIImage> UIImageExtension::gradientColorImageFromColorsGradientTypeImgSize(
    const std::vector<UIColor>& colors, int gradientType, CGSize size)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The range is written as a negated whole so that a NaN side, for which every comparison is
    // false, is refused as well.
    if (colors.empty() || !(size.width >= 1 && size.height >= 1 && size.width <= maxSide && size.height <= maxSide))
        return nullptr;
    // Part pixels round up: a width of 10.2 gives 11 pixels, while the gradient line still ends at
    // 10.2.
    const int width = int(std::ceil(size.width));
    const int height = int(std::ceil(size.height));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    switch (gradientType) {
    case TopToBottom:
        y1 = size.height;
        break;
    case LeftToRight:
        x1 = size.width;
        break;
    case UpLeftToLowRight:
        x1 = size.width;
        y1 = size.height;
        break;
    // From the top right (width, 0) to the bottom left (0, height), as y grows downwards.
    case UpRightToLowLeft:
        x0 = size.width;
        y1 = size.height;
        break;
    default:
        return nullptr;
    }
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
    std::unique_ptr<cairo_pattern_t, PatternFree> gradient(cairo_pattern_create_linear(x0, y0, x1, y1));
    for (size_t i = 0; i < colors.size(); ++i) {
        // Three colours stand at 0, 0.5 and 1. A single colour is put at 0, since the division
        // would be 0 / 0.
        const double offset = colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1);
        const UIColor& color = colors[i];
        cairo_pattern_add_color_stop_rgba(gradient.get(), offset, color.red, color.green, color.blue, color.alpha);
    }
    cairo_pattern_set_extend(gradient.get(), CAIRO_EXTEND_PAD);
    // The black ground makes each pixel opaque even under translucent colours; the copy below
    // relies on this when it writes alpha 255 and does not undo the premultiplying.
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_paint(cr.get());
    cairo_set_source(cr.get(), gradient.get());
    cairo_paint(cr.get());
    cairo_surface_flush(surface.get());
    // Cairo tells of a failed surface by its status, not by a null pointer, so this must be
    // checked before the pixels are read.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;

    // Opaque, so the premultiplied native-endian words are the colours themselves.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Cairo may pad its rows, so the source steps by stride while the output is packed at width *
    // 4 bytes.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t word = 0;
            std::memcpy(&word, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
            uint8_t* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Shifting the whole word works in either byte order: 0xFF112233 gives 0x11, 0x22,
            // 0x33.
            out[0] = uint8_t(word >> 16);
            out[1] = uint8_t(word >> 8);
            out[2] = uint8_t(word);
            out[3] = 255;
        }
    }
    return std::make_shared<UIImage>(width, height, std::move(rgba));
}

} // namespace vorel
