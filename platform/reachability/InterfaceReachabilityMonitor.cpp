// Linux has no reachability service: a route counts as reachable when some
// interface other than loopback is up and running and holds an IPv4 or
// IPv6 address; cellular modems ("wwan*") mark it as WWAN. The interfaces are
// polled on the run loop, since the loop has no way to wait on a socket.
#include "platform/reachability/ReachabilityMonitor.h"

#include "platform/foundation/RunLoop.h"
#include "platform/reachability/ReachabilityFlags.h"

#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace vorel {

namespace {

struct FreeInterfaceAddresses {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

class InterfaceReachabilityMonitor final : public ReachabilityMonitor {
public:
    InterfaceReachabilityMonitor(RunLoop& runLoop, double interval)
        : m_runLoop(runLoop)
        , m_interval(interval)
    {
    }

    std::optional<uint32_t> currentFlags() override
    {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return std::nullopt;
        std::unique_ptr<ifaddrs, FreeInterfaceAddresses> owner(list);
        bool local = false;
        bool cellular = false;
        for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK))
                continue;
            if (!(entry->ifa_flags & IFF_UP) || !(entry->ifa_flags & IFF_RUNNING))
                continue;
            const int family = entry->ifa_addr->sa_family;
            if (family != AF_INET && family != AF_INET6)
                continue;
            if (std::strncmp(entry->ifa_name, "wwan", 4) == 0)
                cellular = true;
            else
                local = true;
        }
        if (local)
            return ReachabilityFlag::reachable;
        if (cellular)
            return ReachabilityFlag::reachable | ReachabilityFlag::isWWAN;
        return 0u;
    }

    void start(ChangeCallback onChange) override
    {
        m_timer = m_runLoop.scheduleTimer(m_interval, m_interval, [this, onChange = std::move(onChange)] {
            if (auto flags = currentFlags())
                onChange(*flags);
        });
    }

private:
    RunLoop& m_runLoop;
    double m_interval;
    std::unique_ptr<RunLoop::Timer> m_timer;
};

} // namespace

std::unique_ptr<ReachabilityMonitor> ReachabilityMonitor::createInterfaceMonitor(RunLoop& runLoop, double interval)
{
    return std::make_unique<InterfaceReachabilityMonitor>(runLoop, interval);
}

} // namespace vorel
