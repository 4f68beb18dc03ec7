/*
 * Feeds flag words to a Reachability object through a manual monitor and checks the status it
 * derives. The object is the current one while it lives, and the free functions getNetworkStatus
 * and setNetworkStatusCallback work through it. A change of flags reaches the callback only if the
 * status changes with it.
 */
#include "platform/reachability/Reachability.h"
#include "platform/reachability/ManualReachabilityMonitor.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::ReachabilityFlag;

TEST(Reachability, FlagsMapToStatuses)
{
    // Without reachable the status is NotReachable, even with isWWAN set. connectionRequired
    // cancels reachable unless connectionOnTraffic or connectionOnDemand comes with it, and
    // interventionRequired beside connectionOnDemand cancels it again.
    struct {
        uint32_t flags;
        NetworkStatus status;
        const char* description;
    } cases[] = {
        { 0, NotReachable, "-- -------" },
        { isWWAN, NotReachable, "W- -------" },
        { reachable, ReachableViaWiFi, "-R -------" },
        { reachable | isWWAN, ReachableViaWWAN, "WR -------" },
        { reachable | connectionRequired, NotReachable, "-R -c-----" },
        { reachable | connectionRequired | connectionOnTraffic, ReachableViaWiFi, "-R -cC----" },
        { reachable | connectionRequired | connectionOnDemand, ReachableViaWiFi, "-R -c--D--" },
        { reachable | connectionRequired | connectionOnDemand | interventionRequired, NotReachable, "-R -c-iD--" },
        { reachable | isLocalAddress | isDirect | transientConnection, ReachableViaWiFi, "-R t----ld" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(networkStatusForFlags(c.flags), c.status);
        EXPECT_EQ(describeReachabilityFlags(c.flags), c.description);
    }
}

TEST(Reachability, CallbackHearsOnlyChangesOfStatus)
{
    auto monitor = std::make_unique<ManualReachabilityMonitor>(reachable);
    // Kept because ownership moves into reachability; the pointer is good as long as that object
    // lives.
    ManualReachabilityMonitor* manual = monitor.get();
    Reachability reachability(std::move(monitor));
    EXPECT_EQ(getNetworkStatus(), ReachableViaWiFi);

    // Before a callback is installed, changes only update the status.
    manual->setFlags(0);
    EXPECT_EQ(reachability.status(), NotReachable);

    std::vector<int32_t> heard;
    setNetworkStatusCallback([&heard](int32_t status) { heard.push_back(status); });
    manual->setFlags(reachable);
    manual->setFlags(reachable | isDirect); // still WiFi
    manual->setFlags(reachable | isWWAN);
    manual->setFlags(reachable | isWWAN | transientConnection); // still WWAN
    // The status was NotReachable when the callback went in and is not replayed to it, so four
    // flag changes give two calls.
    EXPECT_EQ(heard, (std::vector<int32_t> { ReachableViaWiFi, ReachableViaWWAN }));
    EXPECT_EQ(getNetworkStatus(), ReachableViaWWAN);
}

TEST(Reachability, WithoutAnObjectTheStatusIsNotReachable)
{
    {
        Reachability reachability(std::make_unique<ManualReachabilityMonitor>(reachable));
        EXPECT_EQ(Reachability::current(), &reachability);
    }
    EXPECT_EQ(Reachability::current(), nullptr);
    EXPECT_EQ(getNetworkStatus(), NotReachable);
    setNetworkStatusCallback([](int32_t) { FAIL() << "no object to install on"; });
}
