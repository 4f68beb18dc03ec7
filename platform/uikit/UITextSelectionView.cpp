// The caret in the system's tint blue, the selection in a light tint of it.
#include "platform/uikit/UITextSelectionView.h"

#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cairo.h>

namespace vorel {

namespace {

constexpr UIColor caretColor { 0, 0.48f, 1, 1 };
constexpr UIColor selectionColor { 0, 0.48f, 1, 0.25f };

void fill(cairo_t* cr, CGRect rect, UIColor color)
{
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr);
}

} // namespace

UITextSelectionView::UITextSelectionView()
{
    setUserInteractionEnabled(false);
}

void UITextSelectionView::show(std::optional<CGRect> caret, std::vector<CGRect> selection)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (caret) {
        // Whole within the bounds, so that a caret at either end shows.
        caret->width = caretWidth;
        caret->x = std::clamp(caret->x - caretWidth / 2, 0.f, std::max(bounds().width - caretWidth, 0.f));
    }
    if (caret == m_caret && selection == m_selection)
        return;
    m_caret = caret;
    m_selection = std::move(selection);
    setNeedsDisplay();
}

void UITextSelectionView::drawContent(cairo_t* cr, float) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const CGRect& rect : m_selection)
        fill(cr, rect, selectionColor);
    if (m_caret)
        fill(cr, *m_caret, caretColor);
}

} // namespace vorel
