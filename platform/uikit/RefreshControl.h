// RefreshControl: what the pull-down header and the auto-loading footer of a
// scroll view share: a state (idle, pulled far enough, refreshing, or no
// more data to load), a one-line label with the text of the state, and the
// action the control runs when it starts refreshing. Whoever makes a control
// keeps it and attaches it to a scroll view, which tells it, as one of its
// accessories, of every move of the content and of the end of each drag; the
// control takes room in the scroll view's insets while it needs it. The control's identifier (UIView::identifier) is
// its accessibility identifier. REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace vorel {

enum class RefreshState { Idle = 0, Pulling = 1, Refreshing = 2, NoMoreData = 3 };

class RefreshControl : public UIView, public UIScrollViewAccessory {
public:
    ~RefreshControl() override;

    RefreshState state() const { return m_state; }
    bool isRefreshing() const { return m_state == RefreshState::Refreshing; }
    // Runs when the control starts refreshing (on its own or by beginRefreshing()).
    void setRefreshingAction(std::function<void()> action) { m_action = std::move(action); }

    // The label that shows the state's text.
    UILabel& stateLabel() { return m_stateLabel; }
    const std::string& titleForState(RefreshState state) const { return m_titles[size_t(state)]; }
    void setTitleForState(std::string title, RefreshState state);

    // Starts refreshing (the action runs) unless it already is.
    virtual void beginRefreshing() = 0;
    // Back to idle.
    virtual void endRefreshing();

    // Joins `scrollView`'s content (leaving any other); null: leaves.
    void attach(UIScrollView* scrollView);
    // The scroll view the control is attached to; null when none (or gone).
    UIScrollView* scrollView() const { return m_scrollView.get(); }

protected:
    RefreshControl(float height, std::array<std::string, 4> titles);
    void setState(RefreshState state);
    void runAction();
    float height() const { return m_height; }

private:
    RefreshState m_state { RefreshState::Idle };
    float m_height;
    std::array<std::string, 4> m_titles;
    UILabel m_stateLabel;
    std::function<void()> m_action;
    WeakPtr<UIScrollView> m_scrollView;
};

} // namespace vorel
