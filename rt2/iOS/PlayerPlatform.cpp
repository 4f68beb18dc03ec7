// The default notification centre of a platform without a user interface: one
// per process, like the system's default centre.
#include "rt2/iOS/PlayerPlatform.h"

#include "platform/foundation/NotificationCenter.h"

namespace vorel {

NotificationCenter& PlayerPlatform::notificationCenter()
{
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

} // namespace vorel
