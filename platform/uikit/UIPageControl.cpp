// The dots of a page indicator, drawn as filled circles.
#include "platform/uikit/UIPageControl.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace vorel {

void UIPageControl::setNumberOfPages(size_t pages)
{
    VOREL_ASSERT_MAIN_THREAD();
    // contentPaintedRect() depends on m_pages, and a long row reaches past the bounds, so a redraw
    // is asked for with the old count as well as the new.
    setNeedsDisplay();
    m_pages = pages;
    // Cutting 5 pages to 3 moves a current page of 4 to 2. Zero pages gives 0, as pages - 1 would
    // wrap.
    m_current = std::min(m_current, pages ? pages - 1 : 0);
    refreshHidden();
    setNeedsDisplay();
}

void UIPageControl::setCurrentPage(size_t page)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_current = std::min(page, m_pages ? m_pages - 1 : 0);
    setNeedsDisplay();
}

void UIPageControl::setHidesForSinglePage(bool hides)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_hidesForSinglePage = hides;
    refreshHidden();
}

void UIPageControl::setCurrentPageIndicatorTintColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_currentColor = color;
    setNeedsDisplay();
}

void UIPageControl::setPageIndicatorTintColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_otherColor = color;
    setNeedsDisplay();
}

void UIPageControl::refreshHidden()
{
    // No pages at all hides the control too.
    if (m_hidesForSinglePage)
        setHidden(m_pages <= 1);
}

CGRect UIPageControl::dotsRect() const
{
    if (!m_pages)
        return {};
    const CGRect box = bounds();
    // Three pages take 3 * 7 + 2 * 9 = 39 points, so a box 100 wide starts the row at 30.5. Ten
    // take 151 and start at -25.5, outside the bounds. The return above keeps m_pages - 1 from
    // wrapping.
    const float rowWidth = float(m_pages) * dotSize + float(m_pages - 1) * dotSpacing;
    return { (box.width - rowWidth) / 2, (box.height - dotSize) / 2, rowWidth, dotSize };
}

CGRect UIPageControl::contentPaintedRect() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return unionRects(bounds(), dotsRect());
}

void UIPageControl::drawContent(cairo_t* cr, float) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect row = dotsRect();
    const float centreY = row.y + dotSize / 2;
    float x = row.x;
    for (size_t i = 0; i < m_pages; ++i, x += dotSize + dotSpacing) {
        const UIColor& color = i == m_current ? m_currentColor : m_otherColor;
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        cairo_arc(cr, x + dotSize / 2, centreY, dotSize / 2, 0, 2 * M_PI);
        // cairo_fill() clears the path, so the next arc starts a separate circle.
        cairo_fill(cr);
    }
}

} // namespace vorel
