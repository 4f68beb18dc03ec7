// The reachability flags of a route and the network status they mean: 0 not
// reachable, 1 cellular (WWAN), 2 WiFi or another local link.
#pragma once

#include <cstdint>
#include <string>

namespace vorel {

namespace ReachabilityFlag {

inline constexpr uint32_t transientConnection = 1u << 0;
inline constexpr uint32_t reachable = 1u << 1;
inline constexpr uint32_t connectionRequired = 1u << 2;
inline constexpr uint32_t connectionOnTraffic = 1u << 3;
inline constexpr uint32_t interventionRequired = 1u << 4;
inline constexpr uint32_t connectionOnDemand = 1u << 5;
inline constexpr uint32_t isLocalAddress = 1u << 16;
inline constexpr uint32_t isDirect = 1u << 17;
inline constexpr uint32_t isWWAN = 1u << 18;

} // namespace ReachabilityFlag

enum NetworkStatus : int32_t { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

// The status `flags` stand for; logs the flags at DEBUG as
// "Reachability Flag Status: WR tcCiDld" with '-' for each clear flag.
NetworkStatus networkStatusForFlags(uint32_t flags);
// The nine characters of that line after "Reachability Flag Status: ".
std::string describeReachabilityFlags(uint32_t flags);

} // namespace vorel
