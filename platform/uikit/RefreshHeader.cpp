/*
 * Turns a drag past the top of the content into a refresh. During the drag contentOffsetDidChange
 * switches between Idle and Pulling, and dragDidEnd starts refreshing only from Pulling. The state
 * also decides the top inset the header asks for.
 */
#include "platform/uikit/RefreshHeader.h"

#include "platform/uikit/UIScrollView.h"
#include "rt2/base/MainThread.h"

namespace vorel {

RefreshHeader::RefreshHeader()
    : RefreshControl(defaultHeight, { "下拉刷新", "释放刷新", "正在刷新…", "" })
{
}

void RefreshHeader::beginRefreshing()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (isRefreshing())
        return;
    // Set before the offset is moved, because insetContribution() gives the header its room only
    // in this state.
    setState(RefreshState::Refreshing);
    if (UIScrollView* view = scrollView(); view && !view->isDragging())
        view->setContentOffset({ view->contentOffset().x, view->minimumContentOffset().y });
    runAction();
}

void RefreshHeader::endRefreshing()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Without this check a call in the middle of a drag would turn Pulling back to Idle.
    if (!isRefreshing())
        return;
    RefreshControl::endRefreshing();
    // The room the header took is given back: the content settles at its start.
    if (UIScrollView* view = scrollView(); view && !view->isDragging())
        view->setContentOffset(view->restingOffset(view->contentOffset()));
}

void RefreshHeader::contentOffsetDidChange(bool byUser)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIScrollView* view = scrollView();
    if (!view || !byUser || !view->isDragging() || isRefreshing())
        return;
    // With a minimum offset of 0 and a height of 54, -54 counts as pulled and -53 does not.
    const bool pulled = view->contentOffset().y <= view->minimumContentOffset().y - height();
    setState(pulled ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshHeader::dragDidEnd()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (state() == RefreshState::Pulling)
        beginRefreshing();
}

void RefreshHeader::placeInScrollView()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIScrollView* view = scrollView();
    if (!view)
        return;
    const float width = view->frame().width;
    setFrame({ 0, -height(), width, height() });
    stateLabel().setFrame({ 0, 0, width, height() });
}

UIEdgeInsets RefreshHeader::insetContribution() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return { isRefreshing() ? height() : 0, 0, 0, 0 };
}

} // namespace vorel
