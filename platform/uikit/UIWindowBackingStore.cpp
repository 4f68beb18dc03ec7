// Only the dirty band is cleared and repainted: Cairo clips every view's
// drawing to it, so an unchanged screen costs nothing here and a fading toast
// costs its own box.
#include "platform/uikit/UIWindowBackingStore.h"

#include "platform/uikit/ViewPainter.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <utility>

namespace vorel {

namespace {

// Storage no screen needs more than: a bigger window is refused, not drawn.
constexpr int maximumSide = 16384;
// Views left out of one painting, each costing a painting more, before the
// store gives up on the rest of that painting.
constexpr size_t maximumFaultyViews = 8;

int pixelEdge(double value, int limit)
{
    if (!(value > 0))
        return 0;
    return value >= limit ? limit : int(value);
}

} // namespace

UIWindowBackingStore::~UIWindowBackingStore()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

UIWindowBackingStore& UIWindowBackingStore::of(UIView& root)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (auto* store = dynamic_cast<UIWindowBackingStore*>(root.backingStore()))
        return *store;
    auto made = std::make_unique<UIWindowBackingStore>();
    UIWindowBackingStore& store = *made;
    root.setBackingStore(std::move(made));
    return store;
}

int UIWindowBackingStore::stride() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_surface ? cairo_image_surface_get_stride(m_surface) : 0;
}

const uint8_t* UIWindowBackingStore::pixels() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_surface ? cairo_image_surface_get_data(m_surface) : nullptr;
}

PixelBand UIWindowBackingStore::drawnArea() const
{
    VOREL_ASSERT_MAIN_THREAD();
    PixelBand area { m_width, m_height, 0, 0 };
    for (int y = 0; y < int(m_drawnColumns.size()); ++y) {
        const auto [left, right] = m_drawnColumns[size_t(y)];
        if (left >= right)
            continue;
        area = { std::min(area.left, left), std::min(area.top, y), std::max(area.right, right), y + 1 };
    }
    return area.isEmpty() ? PixelBand {} : area;
}

// A row of ARGB32 is read as 32-bit words: transparent pixels are 0 whole,
// premultiplied.
void UIWindowBackingStore::scanRows(int top, int bottom)
{
    const uint8_t* data = pixels();
    const int rowStride = stride();
    for (int y = top; y < bottom; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(rowStride));
        int left = 0;
        while (left < m_width && !row[left])
            ++left;
        int right = m_width;
        while (right > left && !row[right - 1])
            --right;
        m_drawnColumns[size_t(y)] = { left, right };
    }
}

PixelBand UIWindowBackingStore::update(UIView& root, float scale)
{
    VOREL_ASSERT_MAIN_THREAD();
    root.layoutIfNeeded();
    const CGRect frame = root.frame();
    const double width = std::ceil(double(frame.width) * scale);
    const double height = std::ceil(double(frame.height) * scale);
    if (!(scale > 0) || !std::isfinite(scale) || !(width >= 1) || !(height >= 1) || width > maximumSide
        || height > maximumSide) {
        if (m_surface && (scale > 0))
            log(LogLevel::Warning, "UIWindow: no store for a window of %.0f x %.0f pixels", width, height);
        if (m_surface)
            cairo_surface_destroy(std::exchange(m_surface, nullptr));
        m_width = m_height = 0;
        m_drawnColumns.clear();
        root.clearDirtyRect();
        return {};
    }
    return redraw(root, scale, int(width), int(height));
}

PixelBand UIWindowBackingStore::update(UIView& root, float scale, int width, int height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!(scale > 0) || !std::isfinite(scale) || width < 1 || height < 1 || width > maximumSide
        || height > maximumSide) {
        log(LogLevel::Error, "UIView: no store of %d x %d pixels at scale %f", width, height, double(scale));
        return {};
    }
    return redraw(root, scale, width, height);
}

PixelBand UIWindowBackingStore::redraw(UIView& root, float scale, int width, int height)
{
    PixelBand band;
    if (!m_surface || m_width != width || m_height != height || m_scale != scale) {
        if (m_surface)
            cairo_surface_destroy(m_surface);
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
            log(LogLevel::Error, "UIView: a %d x %d store cannot be made", width, height);
            cairo_surface_destroy(std::exchange(m_surface, nullptr));
            m_width = m_height = 0;
            m_drawnColumns.clear();
            return {};
        }
        m_width = width;
        m_height = height;
        m_scale = scale;
        m_drawnColumns.assign(size_t(m_height), { 0, 0 });
        band = { 0, 0, m_width, m_height };
    } else {
        const CGRect dirty = root.dirtyRect();
        band = { pixelEdge(std::floor(double(dirty.x) * scale), m_width),
            pixelEdge(std::floor(double(dirty.y) * scale), m_height),
            pixelEdge(std::ceil((double(dirty.x) + dirty.width) * scale), m_width),
            pixelEdge(std::ceil((double(dirty.y) + dirty.height) * scale), m_height) };
    }
    root.clearDirtyRect();
    if (band.isEmpty())
        return {};
    paintBand(root, scale, band);
    cairo_surface_flush(m_surface);
    scanRows(band.top, band.bottom);
    return band;
}

// A view whose painting fails leaves its context drawing nothing more: the
// band is painted again on a new context without that view, until a
// painting goes through. Each round leaves out one more view, so a tree
// with a few faulty views still shows all the others.
void UIWindowBackingStore::paintBand(UIView& root, float scale, PixelBand band)
{
    std::vector<const UIView*> faulty;
    for (;;) {
        cairo_t* cr = cairo_create(m_surface);
        cairo_rectangle(cr, band.left, band.top, band.right - band.left, band.bottom - band.top);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, scale, scale);
        const UIView* fault = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? paintViewTree(root, cr, scale, faulty) : &root;
        const cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        if (!fault)
            return;
        // Once a store: a view that fails would otherwise say so at every frame.
        if (!std::exchange(m_faultReported, true))
            log(LogLevel::Error, "UIView: painting a %s left Cairo in error (%s); the window is painted without it",
                typeid(*fault).name(), cairo_status_to_string(status));
        if (fault == &root || faulty.size() >= maximumFaultyViews)
            return;
        faulty.push_back(fault);
    }
}

} // namespace vorel
