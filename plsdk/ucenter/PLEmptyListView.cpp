/*
 * Builds a fixed 200 by 120 block, picture above text, and centres it over a table. The owner adds
 * it to a view and then calls placeIn, which converts the table's and footer's boxes through
 * window coordinates into the parent's.
 */
#include "plsdk/ucenter/PLEmptyListView.h"

#include "platform/uikit/RefreshFooter.h"
#include "plsdk/core/PLSDKResources.h"

#include <algorithm>

namespace vorel {

PLEmptyListView::PLEmptyListView(const std::string& identifier, const std::string& text)
    : UIView({ 0, 0, 200, 120 })
    , m_picture(
          std::make_unique<UIImageView>(CGRect { 40, 0, 120, 95 }, PLSDKResources::sdkImageNamed("pl_tab_noPic.png")))
    , m_label(std::make_unique<UILabel>(CGRect { 0, 100, 200, 20 }))
{
    setIdentifier(identifier);
    setBackgroundColor({ 0, 0, 0, 0 });
    addSubview(m_picture.get());
    m_label->setText(text);
    m_label->setTextColor({ 1 / 3.f, 1 / 3.f, 1 / 3.f, 1 });
    m_label->setTextAlignment(NSTextAlignment::Center);
    m_label->setFont(UIFont::systemFontOfSize(14));
    addSubview(m_label.get());
}

PLEmptyListView::~PLEmptyListView()
{
    // The superviews hold plain pointers, so each view is detached before its memory goes.
    m_label->removeFromSuperview();
    m_picture->removeFromSuperview();
    removeFromSuperview();
}

void PLEmptyListView::placeIn(UITableView& table, const RefreshFooter* footer)
{
    UIView* parent = superview();
    if (!parent)
        return;
    const CGRect box = parent->convertRectFromWindow(table.convertRectToWindow(table.bounds()));
    float middle = box.y + box.height / 2;
    if (footer && !footer->isHidden() && footer->superview()) {
        const CGRect under = parent->convertRectFromWindow(footer->convertRectToWindow(footer->bounds()));
        // For a 300-high table at 0 with a footer ending at 130, the larger of 150 and 130 + 60
        // puts the top at 130.
        middle = std::max(middle, under.y + under.height + frame().height / 2);
    }
    setCenter({ box.x + box.width / 2, middle });
}

} // namespace vorel
