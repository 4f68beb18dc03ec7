// Time is kept by the link itself, so a stepped frame's timestamp is exactly
// the sum of the steps.
#include "platform/quartzcore/ManualDisplayLink.h"

namespace vorel {

std::unique_ptr<ManualDisplayLink> DisplayLink::createManual()
{
    return std::make_unique<ManualDisplayLink>();
}

void ManualDisplayLink::step(double seconds)
{
    if (seconds > 0)
        m_time += seconds;
    refresh(m_time);
}

} // namespace vorel
