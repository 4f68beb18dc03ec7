// ManualDisplayLink: a display link whose screen refreshes are step() calls, so
// that tests and the headless host decide exactly when frames happen.
#pragma once

#include "platform/quartzcore/DisplayLink.h"

namespace vorel {

class ManualDisplayLink final : public DisplayLink {
public:
    ManualDisplayLink() = default;

    // One screen refresh that took `seconds` (negative and NaN count as 0):
    // the link's time moves on, and the callback runs when this refresh
    // completes a frame interval. Called on the thread that owns the link.
    void step(double seconds);
    // The link's time: the sum of the steps so far.
    double time() const { return m_time; }

private:
    double m_time { 0 };
};

} // namespace vorel
