/*
 * Shows one navigation item at a time: setItem stores the pointer, reloadItem rebuilds the
 * subviews from it, and layoutSubviews then places them. Title colours come from one table shared
 * by all bars and are read while a button is being built. Views belonging to the item are borrowed
 * and remembered for later removal, while buttons built from titles are owned here. The shadow
 * line does not depend on the item and is painted by drawContent.
 */
#include "platform/uikit/UINavigationBar.h"

#include "platform/uikit/UINavigationItem.h"

#include "platform/uikit/NSStringDrawing.h"
#include "rt2/base/MainThread.h"

#include <cairo.h>
#include <cmath>
#include <map>

namespace vorel {

namespace {

constexpr float sideMargin = 15;
constexpr float titleItemFontSize = 17;
// The system's tint, in which title items show unless the appearance says otherwise.
constexpr UIColor systemTint { 0, 122 / 255.0f, 1, 1 };

std::map<uint32_t, UIColor>& appearanceTitleColors()
{
    static std::map<uint32_t, UIColor> colors;
    return colors;
}

} // namespace

// Falls back in two steps: the state's own colour, then the Normal colour, then the system tint.
// With just Normal set to red, Highlighted also gives red; with an empty table every state gives
// the tint.
UIColor UIBarButtonItemAppearance::titleColorForState(uint32_t state)
{
    const auto& colors = appearanceTitleColors();
    auto found = colors.find(state);
    if (found == colors.end())
        found = colors.find(UIControlStateNormal);
    return found == colors.end() ? systemTint : found->second;
}

void UIBarButtonItemAppearance::setTitleColorForState(UIColor color, uint32_t state)
{
    // Buttons already built keep their colours; the new one shows once reloadItem builds them
    // again.
    appearanceTitleColors()[state] = color;
}

void UIBarButtonItemAppearance::reset()
{
    appearanceTitleColors().clear();
}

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
        // A borrowed view may have moved to another superview since, and must then stay there. The
        // stored pointers are raw, so the views have to be alive at this point.
        if (view->superview() == this)
            view->removeFromSuperview();
    }
}

void UINavigationBar::setItem(UINavigationItem* item)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Kept as a raw pointer that later layouts read, so the item must outlive its stay here or be
    // replaced first.
    m_item = item;
    reloadItem();
}

void UINavigationBar::reloadItem()
{
    VOREL_ASSERT_MAIN_THREAD();
    for (UIView* view : m_itemViews) {
        if (view->superview() == this)
            view->removeFromSuperview();
    }
    m_itemViews.clear();
    m_titleButtons.clear();
    m_titleLabel.removeFromSuperview();
    if (!m_item)
        return;
    if (UIView* titleView = m_item->titleView()) {
        addSubview(titleView);
        m_itemViews.push_back(titleView);
    } else {
        // The label is a subview only while the item has no title view; it was taken out above in
        // either case.
        m_titleLabel.setText(m_item->title());
        addSubview(&m_titleLabel);
    }
    for (const auto& barItem : { m_item->leftBarButtonItem(), m_item->rightBarButtonItem() }) {
        if (barItem && barItem->customView) {
            addSubview(barItem->customView);
            m_itemViews.push_back(barItem->customView);
        } else if (auto button = barItem ? makeTitleButton(*barItem) : nullptr) {
            addSubview(button.get());
            m_titleButtons.push_back(std::move(button));
        } else {
            m_titleButtons.push_back(nullptr);
        }
    }
    layoutSubviews();
}

std::unique_ptr<UIButton> UINavigationBar::makeTitleButton(const UIBarButtonItem& item) const
{
    if (item.customView || item.title.empty())
        return nullptr;
    const UIFont font = UIFont::systemFontOfSize(titleItemFontSize);
    const CGSize size = boundingRectWithSize(item.title, { 0, barHeight }, font).size();
    // Width is rounded up to a whole point, so text measuring 41.2 gets 42. The x of 0 makes
    // layoutSubviews apply the side margin on the left.
    auto button = std::make_unique<UIButton>(CGRect { 0, 0, std::ceil(size.width), barHeight });
    button->setTitleFont(font);
    button->setTitle(item.title);
    for (uint32_t state : { UIControlStateNormal, UIControlStateHighlighted, UIControlStateDisabled })
        button->setTitleColorForState(UIBarButtonItemAppearance::titleColorForState(state), state);
    // Copied, so the button holds no reference to the item; an action changed later takes effect
    // after reloadItem.
    std::function<void()> action = item.action;
    button->setTouchUpInside([action](UIButton&) {
        if (action)
            action();
    });
    return button;
}

void UINavigationBar::setShadowColor(const UIColor* color)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_hasShadow = color != nullptr;
    // The colour is copied, so the pointer need only be valid during the call. Null leaves the old
    // colour stored but unused.
    if (color)
        m_shadowColor = *color;
    setNeedsDisplay();
}

void UINavigationBar::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect box = bounds();
    // With a height of 64, top is 20 and middle is 42; with a height of 30, top is 0 and middle is
    // 15.
    const float top = std::max(box.height - barHeight, 0.0f);
    const float middle = top + std::min(barHeight, box.height) / 2;
    m_titleLabel.setFrame({ box.width / 4, top, box.width / 2, std::min(barHeight, box.height) });
    if (!m_item)
        return;
    if (UIView* titleView = m_item->titleView()) {
        const CGRect frame = titleView->frame();
        titleView->setFrame({ (box.width - frame.width) / 2, middle - frame.height / 2, frame.width, frame.height });
    }
    // The item's own view, else the button made for its title.
    const auto sideView = [this](const std::shared_ptr<UIBarButtonItem>& item, size_t side) -> UIView* {
        if (item && item->customView)
            return item->customView;
        return side < m_titleButtons.size() ? m_titleButtons[side].get() : nullptr;
    };
    if (UIView* left = sideView(m_item->leftBarButtonItem(), 0)) {
        const CGRect frame = left->frame();
        // A positive x set by the item's view is kept; otherwise the margin of 15 is used.
        left->setFrame({ frame.x > 0 ? frame.x : sideMargin, middle - frame.height / 2, frame.width, frame.height });
    }
    if (UIView* right = sideView(m_item->rightBarButtonItem(), 1)) {
        const CGRect frame = right->frame();
        // The right side ignores the view's own x: in a width of 320, a view 40 wide lands at 265.
        right->setFrame({ box.width - sideMargin - frame.width, middle - frame.height / 2, frame.width, frame.height });
    }
}

void UINavigationBar::drawContent(cairo_t* cr, float scale) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_hasShadow || m_shadowColor.alpha <= 0)
        return;
    const CGRect box = bounds();
    cairo_set_source_rgba(cr, m_shadowColor.red, m_shadowColor.green, m_shadowColor.blue, m_shadowColor.alpha);
    // One device pixel along the bottom edge.
    cairo_rectangle(cr, 0, box.height - 1 / scale, box.width, 1 / scale);
    cairo_fill(cr);
}

} // namespace vorel
