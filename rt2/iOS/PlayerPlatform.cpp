// The default notification centre of a platform without a user interface (one
// per process, like the system's default centre) and its display link, a
// steady timer on the main run loop.
#include "rt2/iOS/PlayerPlatform.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/DisplayLink.h"

namespace vorel {

NotificationCenter& PlayerPlatform::notificationCenter()
{
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

} // namespace vorel

namespace vorel {

std::unique_ptr<DisplayLink> PlayerPlatform::createDisplayLink()
{
    return DisplayLink::createSteadyTimer(RunLoop::main());
}

} // namespace vorel
