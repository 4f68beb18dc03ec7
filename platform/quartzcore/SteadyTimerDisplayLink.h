// SteadyTimerDisplayLink: the display link used where there is no vsync, driven
// by a repeating run-loop timer at the refresh rate. Made by
// DisplayLink::createSteadyTimer().
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/DisplayLink.h"

#include <memory>

namespace vorel {

class SteadyTimerDisplayLink final : public DisplayLink {
public:
    // `runLoop` is borrowed and must outlive the link.
    SteadyTimerDisplayLink(RunLoop& runLoop, double refreshRate);

private:
    void didStart() override;
    void didStop() override;

    RunLoop& m_runLoop;
    double m_refreshPeriod;
    std::unique_ptr<RunLoop::Timer> m_timer;
};

} // namespace vorel
