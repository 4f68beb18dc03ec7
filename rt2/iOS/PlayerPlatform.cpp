// What a platform without a user interface answers: the process's default
// notification centre (the runtime's own notifications go there as well), the
// main screen's facts without a root view, and its display link, a steady
// timer on the main run loop.
#include "rt2/iOS/PlayerPlatform.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/DisplayLink.h"

#include <algorithm>

namespace vorel {

NotificationCenter& PlayerPlatform::notificationCenter()
{
    return NotificationCenter::defaultCenter();
}

RunLoop& PlayerPlatform::runLoop()
{
    return RunLoop::main();
}

ScreenFacts PlayerPlatform::screenFacts() const
{
    const Size screen = mainScreenSize();
    ScreenFacts facts;
    facts.width = std::min(screen.width, screen.height);
    facts.height = std::max(screen.width, screen.height);
    return facts;
}

} // namespace vorel

namespace vorel {

std::unique_ptr<DisplayLink> PlayerPlatform::createDisplayLink()
{
    return DisplayLink::createSteadyTimer(RunLoop::main());
}

} // namespace vorel
