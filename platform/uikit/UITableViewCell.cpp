#include "platform/uikit/UITableViewCell.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

namespace {

// The lowest bottom edge of the visible leaf views under `view`, in `view`'s
// coordinates; containers count by what they hold, as they follow the cell's size.
float lowestBottom(const UIView& view)
{
    float bottom = 0;
    for (const UIView* subview : view.subviews()) {
        if (subview->isHidden())
            continue;
        const CGRect frame = subview->frame();
        bottom = std::max(bottom, frame.y + (subview->subviews().empty() ? frame.height : lowestBottom(*subview)));
    }
    return bottom;
}

} // namespace

UITableViewCell::UITableViewCell(std::string reuseIdentifier)
    : m_reuseIdentifier(std::move(reuseIdentifier))
{
    // A row draws only within its height: a row collapsed to 0 shows none of
    // its content over the next one.
    CALayerStyle clipped;
    clipped.masksToBounds = true;
    m_contentView.setLayer(clipped);
    addSubview(&m_contentView);
}

UITableViewCell::~UITableViewCell()
{
    // The layout's views leave the content view before the layout frees them.
    m_layout.reset();
}

const UILayoutConnectionTable& UITableViewCell::layoutConnections() const
{
    VOREL_ASSERT_MAIN_THREAD();
    static const UILayoutConnections<UITableViewCell> none;
    return none;
}

void UITableViewCell::adoptLayout(std::unique_ptr<UILayoutViews> layout)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_layout = std::move(layout);
    if (UIView* top = m_layout ? m_layout->lastTopLevelView() : nullptr)
        m_contentView.addSubview(top);
}

float UITableViewCell::contentHeight()
{
    VOREL_ASSERT_MAIN_THREAD();
    layoutIfNeeded();
    return lowestBottom(m_contentView);
}

void UITableViewCell::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView::setFrame(frame);
    m_contentView.setFrame(bounds());
    // A layout file's view fills the cell from where it lies.
    if (UIView* top = m_layout ? m_layout->lastTopLevelView() : nullptr) {
        const CGRect current = top->frame();
        top->setFrame({ current.x, current.y, frame.width - current.x, frame.height - current.y });
        m_layout->applyConstraints();
    }
}

} // namespace vorel
