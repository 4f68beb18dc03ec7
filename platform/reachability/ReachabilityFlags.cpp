/*
 * Reduces reachability flags to NotReachable, WiFi or WWAN, logging them as text on the way.
 */
#include "platform/reachability/ReachabilityFlags.h"

#include "rt2/base/Log.h"

namespace vorel {

std::string describeReachabilityFlags(uint32_t flags)
{
    using namespace ReachabilityFlag;
    auto mark = [flags](uint32_t flag, char c) { return (flags & flag) ? c : '-'; };
    // The reachable flag alone gives "-R -------".
    return { mark(isWWAN, 'W'), mark(reachable, 'R'), ' ', mark(transientConnection, 't'),
        mark(connectionRequired, 'c'), mark(connectionOnTraffic, 'C'), mark(interventionRequired, 'i'),
        mark(connectionOnDemand, 'D'), mark(isLocalAddress, 'l'), mark(isDirect, 'd') };
}

NetworkStatus networkStatusForFlags(uint32_t flags)
{
    using namespace ReachabilityFlag;
    log(LogLevel::Debug, "Reachability Flag Status: %s", describeReachabilityFlags(flags).c_str());
    if (!(flags & reachable))
        return NotReachable;
    // Tested before connectionRequired, so a reachable cellular route is WWAN even with that flag
    // set.
    if (flags & isWWAN)
        return ReachableViaWWAN;
    // A connection made on traffic or on demand counts as WiFi despite connectionRequired, unless
    // intervention is required.
    if ((flags & (connectionOnTraffic | connectionOnDemand)) && !(flags & interventionRequired))
        return ReachableViaWiFi;
    if (flags & connectionRequired)
        return NotReachable;
    return ReachableViaWiFi;
}

} // namespace vorel
