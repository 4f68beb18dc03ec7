// RefreshHeader: the pull-down control above a scroll view's content. A drag
// that pulls the content down past the header's height turns it to Pulling;
// letting go then starts refreshing: the header stays in view (it adds its
// height to the top inset) and its action runs. endRefreshing() gives the
// room back and the content settles at its start.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/RefreshControl.h"

namespace vorel {

class RefreshHeader : public RefreshControl {
public:
    static constexpr float defaultHeight = 54;

    RefreshHeader();

    void beginRefreshing() override;
    void endRefreshing() override;

    void contentOffsetDidChange(bool byUser) override;
    void dragDidEnd() override;
    void placeInScrollView() override;
    UIEdgeInsets insetContribution() const override;
};

} // namespace vorel
