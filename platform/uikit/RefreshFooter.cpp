/*
 * Asks for more data when the end of a scroll view's content comes into view. Content moves and
 * wheel turns both lead to beginRefreshingWhenInView, which starts a load only from Idle, so
 * neither a running load nor the no-more-data state lets another begin this way.
 */
#include "platform/uikit/RefreshFooter.h"

#include "platform/uikit/UIScrollView.h"
#include "rt2/base/MainThread.h"

namespace vorel {

// Titles are indexed by RefreshState; the second is empty because this class never sets Pulling.
RefreshFooter::RefreshFooter()
    : RefreshControl(defaultHeight, { "上拉加载更多", "", "正在加载…", "没有更多数据" })
{
}

void RefreshFooter::beginRefreshing()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (isRefreshing())
        return;
    setState(RefreshState::Refreshing);
    runAction();
}

void RefreshFooter::endRefreshingWithNoMoreData()
{
    VOREL_ASSERT_MAIN_THREAD();
    setState(RefreshState::NoMoreData);
}

void RefreshFooter::resetNoMoreData()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (state() == RefreshState::NoMoreData)
        setState(RefreshState::Idle);
}

void RefreshFooter::contentOffsetDidChange(bool byUser)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIScrollView* view = scrollView();
    if (!view)
        return;
    const float offset = view->contentOffset().y;
    const bool towardsEnd = offset > m_lastOffsetY;
    // Stored for moves made by code as well, so the next user move is compared with the latest
    // position.
    m_lastOffsetY = offset;
    if (byUser && towardsEnd)
        beginRefreshingWhenInView();
}

void RefreshFooter::wheelDidTurnPastEnd()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A list whose content fits the view cannot move: the turn alone asks for more.
    beginRefreshingWhenInView();
}

// With content 1000 tall in a view 600 tall, an offset of 400 only brings the footer's top to the
// edge and loads nothing; 401 loads.
void RefreshFooter::beginRefreshingWhenInView()
{
    UIScrollView* view = scrollView();
    if (!view || isHidden() || state() != RefreshState::Idle)
        return;
    // In view: the footer's top (right after the content) is above the view's bottom edge.
    if (view->contentSize().height < view->contentOffset().y + view->frame().height)
        beginRefreshing();
}

void RefreshFooter::placeInScrollView()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIScrollView* view = scrollView();
    if (!view)
        return;
    const float width = view->frame().width;
    setFrame({ 0, view->contentSize().height, width, height() });
    stateLabel().setFrame({ 0, 0, width, height() });
    // Starts the direction test afresh from the offset at placement.
    m_lastOffsetY = view->contentOffset().y;
}

UIEdgeInsets RefreshFooter::insetContribution() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return { 0, 0, isHidden() ? 0 : height(), 0 };
}

} // namespace vorel
