// iOSNetworkStateListener: the player's reachability listener on the platform's
// Reachability, which it makes the process's object for as long as it lives.
// REQUIRES: main thread only.
#pragma once

#include "platform/reachability/Reachability.h"
#include "rt2/core/NetworkStateListener.h"

namespace vorel {

class iOSNetworkStateListener final : public NetworkStateListener {
public:
    explicit iOSNetworkStateListener(std::unique_ptr<ReachabilityMonitor> monitor)
        : m_reachability(std::move(monitor))
    {
    }

    // Nothing: the watch began with the construction.
    void start() override { }
    int32_t getNetworkStatus() const override { return m_reachability.status(); }
    void setNetworkStatusCallback(StatusCallback callback) override { m_reachability.setCallback(std::move(callback)); }

private:
    Reachability m_reachability;
};

} // namespace vorel
