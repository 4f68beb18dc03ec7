// UIPageControl: the page indicator: a row of dots, one per page, centred,
// the current page's dot in its own colour, past the bounds when they do not
// fit. It may hide itself while there is a single page.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIView.h"

#include <cstddef>

namespace vorel {

class UIPageControl : public UIView {
public:
    // Dots are this wide, this far apart (points).
    static constexpr float dotSize = 7;
    static constexpr float dotSpacing = 9;

    explicit UIPageControl(CGRect frame = {})
        : UIView(frame)
    {
    }

    size_t numberOfPages() const { return m_pages; }
    void setNumberOfPages(size_t pages);
    // Held below numberOfPages().
    size_t currentPage() const { return m_current; }
    void setCurrentPage(size_t page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    UIColor currentPageIndicatorTintColor() const { return m_currentColor; }
    void setCurrentPageIndicatorTintColor(UIColor color);
    UIColor pageIndicatorTintColor() const { return m_otherColor; }
    void setPageIndicatorTintColor(UIColor color);

    void drawContent(cairo_t* cr, float scale) const override;
    // The bounds with the row of dots, which may be wider or taller.
    CGRect contentPaintedRect() const override;

private:
    void refreshHidden();
    // The row of dots, centred in the bounds; empty without pages.
    CGRect dotsRect() const;

    size_t m_pages { 0 };
    size_t m_current { 0 };
    bool m_hidesForSinglePage { false };
    UIColor m_currentColor { 1, 1, 1, 1 };
    UIColor m_otherColor { 1, 1, 1, 0.3f };
};

} // namespace vorel
