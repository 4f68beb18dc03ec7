#include "platform/uikit/UINavigationBar.h"

#include "platform/uikit/UINavigationItem.h"

#include <cairo.h>

namespace vorel {

namespace {

constexpr float sideMargin = 15;

} // namespace

UINavigationBar::UINavigationBar(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor({ 0.97f, 0.97f, 0.97f, 1 });
    m_titleLabel.setFont(UIFont::boldSystemFontOfSize(17));
    m_titleLabel.setTextAlignment(NSTextAlignment::Center);
    m_titleLabel.setTextColor({ 0, 0, 0, 1 });
}

UINavigationBar::~UINavigationBar()
{
    for (UIView* view : m_itemViews) {
        if (view->superview() == this)
            view->removeFromSuperview();
    }
}

void UINavigationBar::setItem(UINavigationItem* item)
{
    m_item = item;
    reloadItem();
}

void UINavigationBar::reloadItem()
{
    for (UIView* view : m_itemViews) {
        if (view->superview() == this)
            view->removeFromSuperview();
    }
    m_itemViews.clear();
    m_titleLabel.removeFromSuperview();
    if (!m_item)
        return;
    if (UIView* titleView = m_item->titleView()) {
        addSubview(titleView);
        m_itemViews.push_back(titleView);
    } else {
        m_titleLabel.setText(m_item->title());
        addSubview(&m_titleLabel);
    }
    for (const auto& barItem : { m_item->leftBarButtonItem(), m_item->rightBarButtonItem() }) {
        if (barItem && barItem->customView) {
            addSubview(barItem->customView);
            m_itemViews.push_back(barItem->customView);
        }
    }
    layoutSubviews();
}

void UINavigationBar::setShadowColor(const UIColor* color)
{
    m_hasShadow = color != nullptr;
    if (color)
        m_shadowColor = *color;
    setNeedsDisplay();
}

void UINavigationBar::layoutSubviews()
{
    const CGRect box = bounds();
    const float top = std::max(box.height - barHeight, 0.0f);
    const float middle = top + std::min(barHeight, box.height) / 2;
    m_titleLabel.setFrame({ box.width / 4, top, box.width / 2, std::min(barHeight, box.height) });
    if (!m_item)
        return;
    if (UIView* titleView = m_item->titleView()) {
        const CGRect frame = titleView->frame();
        titleView->setFrame({ (box.width - frame.width) / 2, middle - frame.height / 2, frame.width, frame.height });
    }
    if (const auto& left = m_item->leftBarButtonItem(); left && left->customView) {
        const CGRect frame = left->customView->frame();
        left->customView->setFrame(
            { frame.x > 0 ? frame.x : sideMargin, middle - frame.height / 2, frame.width, frame.height });
    }
    if (const auto& right = m_item->rightBarButtonItem(); right && right->customView) {
        const CGRect frame = right->customView->frame();
        right->customView->setFrame(
            { box.width - sideMargin - frame.width, middle - frame.height / 2, frame.width, frame.height });
    }
}

void UINavigationBar::drawContent(cairo_t* cr, float scale) const
{
    if (!m_hasShadow || m_shadowColor.alpha <= 0)
        return;
    const CGRect box = bounds();
    cairo_set_source_rgba(cr, m_shadowColor.red, m_shadowColor.green, m_shadowColor.blue, m_shadowColor.alpha);
    // One device pixel along the bottom edge.
    cairo_rectangle(cr, 0, box.height - 1 / scale, box.width, 1 / scale);
    cairo_fill(cr);
}

} // namespace vorel
