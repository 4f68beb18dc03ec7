/*
 * Shows one shared image inside a view's bounds. The setters ask for a redraw when the image or
 * mode really changes; drawing then asks imageRect() for the placement, computed afresh from the
 * current bounds, and stretches the image onto it under a clip.
 */
#include "platform/uikit/UIImageView.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cairo.h>

namespace vorel {

void UIImageView::setImage(std::shared_ptr<const UIImage> image)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Compares pointers, not pixels: an equal picture in another object still causes a redraw.
    if (image == m_image)
        return;
    m_image = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setContentMode(UIViewContentMode mode)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (mode == m_contentMode)
        return;
    m_contentMode = mode;
    setNeedsDisplay();
}

CGRect UIImageView::imageRect() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect box = bounds();
    if (!m_image || m_image->width() < 1 || m_image->height() < 1)
        return {};
    const float w = float(m_image->width());
    const float h = float(m_image->height());
    float factor = 1;
    switch (m_contentMode) {
    case UIViewContentMode::ScaleToFill:
        return box;
    case UIViewContentMode::ScaleAspectFit:
        factor = std::min(box.width / w, box.height / h);
        break;
    case UIViewContentMode::ScaleAspectFill:
        factor = std::max(box.width / w, box.height / h);
        break;
    case UIViewContentMode::Center:
        break;
    }
    // Half the leftover space goes on each side, and it is negative when the image overflows. A
    // 200 x 100 image in a 100 x 100 box: fit has factor 0.5 and gives (0, 25, 100, 50); fill has
    // factor 1 and gives (-50, 0, 200, 100).
    return { (box.width - w * factor) / 2, (box.height - h * factor) / 2, w * factor, h * factor };
}

bool UIImageView::hasContent() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_image && m_image->width() > 0 && m_image->height() > 0;
}

void UIImageView::drawContent(cairo_t* cr, float) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_image)
        return;
    cairo_save(cr);
    const CGRect box = bounds();
    // ScaleAspectFill and Center can place the image beyond the bounds, so the clip is what cuts
    // it off at the frame.
    cairo_rectangle(cr, 0, 0, box.width, box.height);
    cairo_clip(cr);
    m_image->drawInRect(cr, imageRect());
    cairo_restore(cr);
}

} // namespace vorel
