// NetworkStateListener: the player's reachability listener, held shared. Its
// construction starts watching the network on the current run loop; the watch
// itself comes with the reachability support.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace vorel {

class NetworkStateListener {
public:
    enum Status : int32_t { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    using StatusCallback = std::function<void(int32_t status)>;

    virtual ~NetworkStateListener() = default;
    virtual void start() = 0;
    // 0 not reachable, 1 cellular, 2 Wi-Fi; other values stand for an error.
    virtual int32_t getNetworkStatus() const = 0;
    // Called at every reachability change; replaces an earlier callback.
    virtual void setNetworkStatusCallback(StatusCallback callback) = 0;
};

} // namespace vorel
