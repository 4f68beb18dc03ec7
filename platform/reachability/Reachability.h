// Reachability: follows whether the default route is reachable and over which
// kind of link. One object is the process's (made by the player's network
// state listener); vorel::getNetworkStatus() and
// vorel::setNetworkStatusCallback() reach it.
// REQUIRES: main thread only.
#pragma once

#include "platform/reachability/ReachabilityFlags.h"
#include "platform/reachability/ReachabilityMonitor.h"

#include <functional>
#include <memory>

namespace vorel {

class Reachability {
public:
    using StatusCallback = std::function<void(int32_t status)>;

    // Reads the current status from `monitor` (0 when it cannot) and follows its changes.
    explicit Reachability(std::unique_ptr<ReachabilityMonitor> monitor);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    int32_t status() const { return m_status; }
    // Called with the new status at each change of status; replaces an
    // earlier callback. Unchanged statuses are not reported.
    void setCallback(StatusCallback callback) { m_callback = std::move(callback); }

    // The process's object: the one made last that is still alive, or null.
    static Reachability* current();

private:
    void flagsChanged(uint32_t flags);

    StatusCallback m_callback;
    int32_t m_status { NotReachable };
    std::unique_ptr<ReachabilityMonitor> m_monitor;
};

// The stored status of the process's object; 0 when there is none.
int32_t getNetworkStatus();
// Installs `callback` on the process's object, when there is one.
void setNetworkStatusCallback(Reachability::StatusCallback callback);

} // namespace vorel
