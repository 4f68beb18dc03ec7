// Images decode with stb; Cairo draws them from a premultiplied copy made
// the first time they are drawn.
#include "platform/uikit/UIImage.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <stb_image.h>

namespace vorel {

UIImage::UIImage(int width, int height, std::vector<uint8_t> rgba, UIEdgeInsets capInsets)
    : m_width(width)
    , m_height(height)
    , m_pixels(std::move(rgba))
    , m_capInsets(capInsets)
{
}

UIImage::~UIImage()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::shared_ptr<const UIImage> UIImage::imageNamed(const std::string& name, const std::filesystem::path& bundle)
{
    VOREL_ASSERT_MAIN_THREAD();
    const bool hasExtension = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    const auto path = bundle / (hasExtension ? name : name + ".png");
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!decoded) {
        log(LogLevel::Warning, "UIImage: no image \"%s\" in %s: %s", name.c_str(), bundle.c_str(),
            stbi_failure_reason());
        return nullptr;
    }
    std::vector<uint8_t> pixels(decoded, decoded + size_t(width) * size_t(height) * 4);
    stbi_image_free(decoded);
    return std::make_shared<const UIImage>(width, height, std::move(pixels));
}

std::shared_ptr<const UIImage> UIImage::imageWithColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto channel = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return std::make_shared<const UIImage>(1, 1,
        std::vector<uint8_t> { channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha) });
}

std::shared_ptr<const UIImage> UIImage::resizableImageWithCapInsets(UIEdgeInsets insets) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::make_shared<const UIImage>(m_width, m_height, m_pixels, insets);
}

cairo_surface_t* UIImage::surface() const
{
    if (m_surface || m_width < 1 || m_height < 1 || m_pixels.size() < size_t(m_width) * size_t(m_height) * 4)
        return m_surface;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < m_height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < m_width; ++x) {
            const uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
            const uint32_t a = p[3];
            const auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = a << 24 | premultiply(p[0]) << 16 | premultiply(p[1]) << 8 | premultiply(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    m_surface = surface;
    return m_surface;
}

namespace {

// Whether `rect` has an area and finite edges: a stretch onto anything else
// is a map Cairo cannot undo, which leaves the context drawing nothing more.
bool hasFiniteArea(CGRect rect)
{
    return rect.width > 0 && rect.height > 0 && std::isfinite(rect.x) && std::isfinite(rect.y)
        && std::isfinite(rect.width) && std::isfinite(rect.height);
}

// `to` with its edges on whole device pixels, so that parts drawn side by
// side meet without a seam of half-covered pixels.
CGRect snappedToPixels(cairo_t* cr, CGRect to)
{
    double x0 = to.x, y0 = to.y, x1 = to.x + to.width, y1 = to.y + to.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    x0 = std::round(x0);
    y0 = std::round(y0);
    x1 = std::round(x1);
    y1 = std::round(y1);
    cairo_device_to_user(cr, &x0, &y0);
    cairo_device_to_user(cr, &x1, &y1);
    return { float(x0), float(y0), float(x1 - x0), float(y1 - y0) };
}

// Draws the source part `from` of `surface` stretched onto `to` (`snapped`:
// moved to whole device pixels first). The part is sampled on its own: at its
// edges it repeats its own pixels, never its neighbour's, which stretching
// would smear into a line.
void drawPart(cairo_t* cr, cairo_surface_t* surface, CGRect from, CGRect to, bool snapped)
{
    if (!hasFiniteArea(from) || !hasFiniteArea(to))
        return;
    if (snapped)
        to = snappedToPixels(cr, to);
    if (!hasFiniteArea(to))
        return;
    cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, from.x, from.y, from.width, from.height);
    // A part Cairo could not make would, as the source, leave the context drawing nothing more.
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(part);
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, to.x, to.y, to.width, to.height);
    cairo_clip(cr);
    cairo_translate(cr, to.x, to.y);
    cairo_scale(cr, double(to.width) / from.width, double(to.height) / from.height);
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

} // namespace

void UIImage::drawInRect(cairo_t* cr, CGRect rect) const
{
    VOREL_ASSERT_MAIN_THREAD();
    cairo_surface_t* source = surface();
    if (!source || !hasFiniteArea(rect))
        return;
    const UIEdgeInsets cap = m_capInsets;
    const float w = float(m_width);
    const float h = float(m_height);
    if (cap == UIEdgeInsets {} || cap.left + cap.right > w || cap.top + cap.bottom > h) {
        drawPart(cr, source, { 0, 0, w, h }, rect, false);
        return;
    }
    // Nine parts: fixed corners, edges stretched along one side, the middle along both.
    const float xs[4] = { 0, cap.left, w - cap.right, w };
    const float ys[4] = { 0, cap.top, h - cap.bottom, h };
    const float left = std::min(cap.left, rect.width / 2);
    const float right = std::min(cap.right, rect.width / 2);
    const float top = std::min(cap.top, rect.height / 2);
    const float bottom = std::min(cap.bottom, rect.height / 2);
    const float tx[4] = { rect.x, rect.x + left, rect.x + rect.width - right, rect.x + rect.width };
    const float ty[4] = { rect.y, rect.y + top, rect.y + rect.height - bottom, rect.y + rect.height };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            drawPart(cr, source, { xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row] },
                { tx[column], ty[row], tx[column + 1] - tx[column], ty[row + 1] - ty[row] }, true);
        }
    }
}

} // namespace vorel
