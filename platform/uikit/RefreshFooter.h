// RefreshFooter: the auto-loading control below a scroll view's content. It
// lies right after the content (its height added to the bottom inset so it
// can be scrolled into view) and starts refreshing by itself when the user
// scrolls towards the end and the footer comes into view, or turns the
// wheel towards the end while the footer is in view. In the no-more-data
// state it shows its text for that state and loads nothing until reset.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/RefreshControl.h"

namespace vorel {

class RefreshFooter : public RefreshControl {
public:
    static constexpr float defaultHeight = 44;

    RefreshFooter();

    void beginRefreshing() override;
    // Ends the load in the no-more-data state.
    void endRefreshingWithNoMoreData();
    // Leaves the no-more-data state: the footer can load again.
    void resetNoMoreData();

    void contentOffsetDidChange(bool byUser) override;
    void wheelDidTurnPastEnd() override;
    void placeInScrollView() override;
    UIEdgeInsets insetContribution() const override;

private:
    void beginRefreshingWhenInView();

    float m_lastOffsetY { 0 };
};

} // namespace vorel
