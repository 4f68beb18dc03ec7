// RefreshControl: what the pull-down header and the auto-loading footer of a
// scroll view share: a state (idle, pulled far enough, refreshing, or no
// more data to load), a one-line label with the text of the state, and the
// action the control runs when it starts refreshing. The scroll view that
// holds the control tells it of every move of the content and of the end of
// each drag; the control takes room in the scroll view's insets while it
// needs it. The control's identifier (UIView::identifier) is its
// accessibility identifier.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

#include <array>
#include <functional>
#include <string>

namespace vorel {

class UIScrollView;

enum class RefreshState { Idle = 0, Pulling = 1, Refreshing = 2, NoMoreData = 3 };

class RefreshControl : public UIView {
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

    // The scroll view's part: the control joins or leaves `scrollView`.
    void attach(UIScrollView* scrollView);
    UIScrollView* scrollView() const { return m_scrollView; }
    // The content moved (`byUser`: by a drag or the wheel).
    virtual void contentOffsetDidChange(bool byUser) = 0;
    // A drag ended.
    virtual void dragDidEnd() { }
    // The content size or the view's size changed: the control takes its place.
    virtual void placeInScrollView() = 0;
    // The room the control takes in the scroll view's insets now.
    virtual UIEdgeInsets insetContribution() const = 0;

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
    UIScrollView* m_scrollView { nullptr };
};

} // namespace vorel
