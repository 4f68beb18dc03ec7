// ScreenRefresh: one screen's refreshes, from a repeating timer on a run loop,
// shared by every display link made from it, as every link of a screen fires
// on its vertical sync: links made at different times fire in the same
// refreshes, whatever the load, so a count of one link's frames is a count of
// the others'. In each refresh the links made WithFrames fire first, in the
// order they were started, then the AfterFrames ones, which see what the
// frames of that refresh did.
#pragma once

#include "platform/quartzcore/DisplayLink.h"

#include <memory>

namespace vorel {

class RunLoop;

class ScreenRefresh {
public:
    enum class Order { WithFrames, AfterFrames };

    // `runLoop` is borrowed and must outlive the refresh and its links.
    // `refreshRate` a second; not finite or not above 0: 60.
    explicit ScreenRefresh(RunLoop& runLoop, double refreshRate = 60);
    ~ScreenRefresh();
    ScreenRefresh(const ScreenRefresh&) = delete;
    ScreenRefresh& operator=(const ScreenRefresh&) = delete;

    // A link on these refreshes. It may outlive the refresh: then it never fires again.
    std::unique_ptr<DisplayLink> createDisplayLink(Order order = Order::WithFrames);

    double refreshRate() const;
    // Takes effect at once for running links; their refreshes start again from now.
    void setRefreshRate(double refreshRate);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace vorel
