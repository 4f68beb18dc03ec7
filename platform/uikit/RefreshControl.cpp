/*
 * Keeps a control's state, its label and its tie to a scroll view in step. State changes go
 * through setState, which also puts the new state's title in the label, and subclasses start the
 * owner's work with runAction. attach makes the control both an accessory and a content subview of
 * the scroll view, and undoes both when leaving.
 */
#include "platform/uikit/RefreshControl.h"
#include "rt2/base/MainThread.h"

namespace vorel {

RefreshControl::RefreshControl(float height, std::array<std::string, 4> titles)
    : UIView({ 0, 0, 0, height })
    , m_height(height)
    , m_titles(std::move(titles))
{
    m_stateLabel.setFont(UIFont::systemFontOfSize(14));
    m_stateLabel.setTextColor({ 0.35f, 0.35f, 0.35f, 1 });
    m_stateLabel.setTextAlignment(NSTextAlignment::Center);
    m_stateLabel.setText(m_titles[size_t(RefreshState::Idle)]);
    addSubview(&m_stateLabel);
}

RefreshControl::~RefreshControl()
{
    // Takes the control off the scroll view's accessories while it still exists.
    attach(nullptr);
}

void RefreshControl::setTitleForState(std::string title, RefreshState state)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_titles[size_t(state)] = std::move(title);
    if (state == m_state)
        m_stateLabel.setText(m_titles[size_t(state)]);
}

void RefreshControl::setState(RefreshState state)
{
    m_state = state;
    m_stateLabel.setText(m_titles[size_t(state)]);
}

void RefreshControl::endRefreshing()
{
    VOREL_ASSERT_MAIN_THREAD();
    setState(RefreshState::Idle);
}

void RefreshControl::runAction()
{
    // A copy: the action may replace itself or remove this control.
    if (auto action = m_action)
        action();
}

void RefreshControl::attach(UIScrollView* scrollView)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (UIScrollView* current = this->scrollView()) {
        current->removeAccessory(this);
        removeFromSuperview();
    }
    // Must be set before placeInScrollView(), which finds its view through scrollView().
    m_scrollView = scrollView ? weakPtrTo(*scrollView) : WeakPtr<UIScrollView>();
    if (!scrollView)
        return;
    scrollView->addAccessory(this);
    scrollView->contentView().addSubview(this);
    placeInScrollView();
}

} // namespace vorel
