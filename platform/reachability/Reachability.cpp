/*
 * Turns the monitor's flags into a stored status and reports it only when it changes. A new object
 * registers itself in s_current, through which the free functions reach it without a lock.
 */
#include "platform/reachability/Reachability.h"

#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

Reachability* s_current = nullptr;

} // namespace

Reachability::Reachability(std::unique_ptr<ReachabilityMonitor> monitor)
    : m_monitor(std::move(monitor))
{
    VOREL_ASSERT_MAIN_THREAD();
    s_current = this;
    m_monitor->start([this](uint32_t flags) { flagsChanged(flags); });
    // The first status is stored without a callback; a failed read leaves NotReachable.
    if (auto flags = m_monitor->currentFlags())
        m_status = networkStatusForFlags(*flags);
}

Reachability::~Reachability()
{
    if (s_current == this)
        s_current = nullptr;
}

Reachability* Reachability::current()
{
    VOREL_ASSERT_MAIN_THREAD();
    return s_current;
}

void Reachability::flagsChanged(uint32_t flags)
{
    const int32_t status = networkStatusForFlags(flags);
    if (status == m_status)
        return;
    // Stored before the call, so a callback that asks for status() gets the new one.
    m_status = status;
    if (m_callback)
        m_callback(status);
}

int32_t getNetworkStatus()
{
    return s_current ? s_current->status() : int32_t(NotReachable);
}

void setNetworkStatusCallback(Reachability::StatusCallback callback)
{
    if (s_current)
        s_current->setCallback(std::move(callback));
}

} // namespace vorel
