// The route netlink parser and the route table on messages recorded from a
// machine's kernel (tests/platform/reachability/netlink/), some of them
// changed here the way the kernel would send them for other events; and the
// route monitor on the machine the tests run on.
#include "platform/foundation/RunLoop.h"
#include "platform/reachability/ReachabilityFlags.h"
#include "platform/reachability/ReachabilityMonitor.h"
#include "platform/reachability/RouteMessage.h"
#include "platform/reachability/RouteTable.h"
#include "tests/support/LogCapture.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/rtnetlink.h>
#include <net/if.h>

using namespace vorel;
using namespace vorel::ReachabilityFlag;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes recorded(const std::string& name)
{
    // The check below is EXPECT because ASSERT cannot be used in a function that returns a value:
    // a missing file is reported and gives empty bytes.
    std::ifstream file(std::string(VOREL_NETLINK_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The same message with another netlink type (RTM_DELROUTE for RTM_NEWROUTE...).
Bytes withType(Bytes message, uint16_t type)
{
    // Copied with memcpy, not written through a cast pointer, because a byte vector promises no
    // alignment for wider fields.
    std::memcpy(message.data() + offsetof(nlmsghdr, nlmsg_type), &type, sizeof(type));
    return message;
}

Bytes withLinkFlags(Bytes message, uint32_t flags)
{
    // For link messages only: the offset is that of ifi_flags in the fixed part that follows the
    // netlink header.
    std::memcpy(message.data() + NLMSG_HDRLEN + offsetof(ifinfomsg, ifi_flags), &flags, sizeof(flags));
    return message;
}

Bytes withLinkIndex(Bytes message, int32_t index)
{
    std::memcpy(message.data() + NLMSG_HDRLEN + offsetof(ifinfomsg, ifi_index), &index, sizeof(index));
    return message;
}

// The link renamed in place: the new name must fit the old one's padded space.
Bytes renamedLink(Bytes message, const std::string& name)
{
    // Attributes follow the aligned fixed part, each a length, a type and data padded to four
    // bytes; the walk steps by the padded length.
    size_t offset = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifinfomsg));
    while (offset + sizeof(rtattr) <= message.size()) {
        rtattr attribute;
        std::memcpy(&attribute, message.data() + offset, sizeof(attribute));
        if (attribute.rta_type == IFLA_IFNAME) {
            // The stored length counts the four-byte attribute header and the terminator but not
            // the padding: "wwan0" gives 4 + 6 = 10 and "eth0" 4 + 5 = 9. Both pad to 12, so the
            // next attribute stays where it was.
            const uint16_t length = uint16_t(RTA_LENGTH(name.size() + 1));
            EXPECT_LE(RTA_ALIGN(length), RTA_ALIGN(attribute.rta_len)) << name << " does not fit";
            std::memcpy(message.data() + offset, &length, sizeof(length));
            // Clears the old name up to the end of its padding, so no tail of it is left behind
            // the new one.
            std::memset(message.data() + offset + RTA_LENGTH(0), 0, RTA_ALIGN(attribute.rta_len) - RTA_LENGTH(0));
            std::memcpy(message.data() + offset + RTA_LENGTH(0), name.c_str(), name.size() + 1);
            return message;
        }
        offset += RTA_ALIGN(attribute.rta_len);
    }
    ADD_FAILURE() << "no name";
    return message;
}

// A route's output interface changed in place.
Bytes withRouteInterface(Bytes message, int32_t index)
{
    size_t offset = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(rtmsg));
    while (offset + sizeof(rtattr) <= message.size()) {
        rtattr attribute;
        std::memcpy(&attribute, message.data() + offset, sizeof(attribute));
        if (attribute.rta_type == RTA_OIF) {
            std::memcpy(message.data() + offset + RTA_LENGTH(0), &index, sizeof(index));
            return message;
        }
        offset += RTA_ALIGN(attribute.rta_len);
    }
    ADD_FAILURE() << "no output interface";
    return message;
}

std::string addressText(int family, const std::string& bytes)
{
    char text[INET6_ADDRSTRLEN] = {};
    // inet_ntop reads 4 or 16 bytes by family, whatever the string holds, so the size is checked
    // first. The "?" then fails the caller's comparison.
    if (bytes.size() != (family == AF_INET ? 4u : 16u) || !inet_ntop(family, bytes.data(), text, sizeof(text)))
        return "?";
    return text;
}

} // namespace

TEST(RouteReachability, ParsesRecordedMessages)
{
    using Kind = RouteMessage::Kind;
    struct {
        const char* file;
        Kind kind;
        int32_t index;
        const char* name;
        int family;
        const char* address;
        bool isDefault;
    } cases[] = {
        { "link-lo.bin", Kind::LinkAdded, 1, "lo", 0, "", false },
        { "link-eth0.bin", Kind::LinkAdded, 4, "eth0", 0, "", false },
        { "addr-lo-ipv4.bin", Kind::AddressAdded, 1, "", AF_INET, "127.0.0.1", false },
        { "addr-eth0-ipv4.bin", Kind::AddressAdded, 4, "", AF_INET, "192.0.2.2", false },
        { "addr-eth0-ipv6.bin", Kind::AddressAdded, 4, "", AF_INET6, "fd00::2", false },
        { "route-default-ipv4.bin", Kind::RouteAdded, 4, "", AF_INET, "192.0.2.1", true },
        { "route-subnet-ipv4.bin", Kind::RouteAdded, 4, "", AF_INET, "", false },
        { "route-local-ipv4.bin", Kind::RouteAdded, 1, "", AF_INET, "", false },
        { "route-default-ipv6.bin", Kind::RouteAdded, 4, "", AF_INET6, "fd00::1", true },
        { "route-subnet-ipv6.bin", Kind::RouteAdded, 4, "", AF_INET6, "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = recorded(c.file);
        const std::vector<RouteMessage> messages = parseRouteMessages(bytes);
        // Ends the test on an empty result, before messages[0] is read.
        ASSERT_EQ(1u, messages.size());
        const RouteMessage& message = messages[0];
        EXPECT_EQ(c.kind, message.kind);
        EXPECT_EQ(c.index, message.interfaceIndex);
        EXPECT_EQ(c.name, message.interfaceName);
        EXPECT_EQ(c.family, message.family);
        // An empty address is compared as empty text, since addressText would turn it into "?".
        EXPECT_EQ(c.address, message.address.empty() ? "" : addressText(c.family, message.address));
        EXPECT_EQ(c.isDefault, message.isDefaultRoute);
    }
    const RouteMessage eth0 = parseRouteMessages(recorded("link-eth0.bin"))[0];
    // IFF_LOOPBACK is in the mask but not in the expected value, so it must be clear.
    EXPECT_EQ(uint32_t(IFF_UP | IFF_RUNNING), eth0.linkFlags & (IFF_UP | IFF_RUNNING | IFF_LOOPBACK));
    EXPECT_EQ(RouteMessage::Kind::RouteRemoved,
        parseRouteMessages(withType(recorded("route-default-ipv4.bin"), RTM_DELROUTE))[0].kind);
}

TEST(RouteReachability, MessagesThatDoNotFitEndTheParse)
{
    const Bytes route = recorded("route-default-ipv4.bin");
    const Bytes link = recorded("link-eth0.bin");
    Bytes both = route;
    both.insert(both.end(), link.begin(), link.end());

    // Messages parsed before the one that does not fit are kept. Taking 100 bytes off the end cuts
    // into the link message alone, so the route ahead of it still counts and the result is 1.
    struct {
        const char* what;
        Bytes datagram;
        size_t parsed;
    } cases[] = {
        { "two whole messages", both, 2 },
        { "the second cut short", Bytes(both.begin(), both.end() - 100), 1 },
        { "a cut header", Bytes(route.begin(), route.begin() + 10), 0 },
        { "a header only", Bytes(route.begin(), route.begin() + NLMSG_HDRLEN), 0 },
        { "empty", Bytes(), 0 },
    };
    Bytes zeroLength = route;
    // Zeroes the message length, the header's first field. That is less than the header itself,
    // and a walk stepping by it would never advance.
    std::memset(zeroLength.data(), 0, sizeof(uint32_t));
    Bytes longAttribute = route;
    const uint16_t tooLong = 0xfff0;
    // The first attribute starts here with its length: 65520 runs far past the message, and the 2
    // used below is less than the four-byte attribute header.
    std::memcpy(longAttribute.data() + NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(rtmsg)), &tooLong, sizeof(tooLong));
    Bytes shortAttribute = route;
    const uint16_t tooShort = 2;
    std::memcpy(shortAttribute.data() + NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(rtmsg)), &tooShort, sizeof(tooShort));

    test::LogCapture capture;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.parsed, parseRouteMessages(c.datagram).size());
    }
    for (const Bytes* malformed : { &zeroLength, &longAttribute, &shortAttribute }) {
        SCOPED_TRACE(malformed - &zeroLength);
        // The message is dropped as a whole: a route with a bad attribute is not passed on half
        // read.
        EXPECT_TRUE(parseRouteMessages(*malformed).empty());
    }
}

TEST(RouteReachability, TableFollowsDefaultRoutesOverLiveInterfaces)
{
    const Bytes eth0 = recorded("link-eth0.bin");
    const uint32_t live = IFF_UP | IFF_RUNNING | IFF_BROADCAST | IFF_MULTICAST;
    // The modem is eth0's link message with other flags, the name wwan0 and index 9, so no
    // attribute of a real modem is there for the table to go by.
    const Bytes wwan0 = withLinkIndex(renamedLink(withLinkFlags(eth0, live), "wwan0"), 9);
    const Bytes defaultV4 = recorded("route-default-ipv4.bin");
    const Bytes defaultV6 = recorded("route-default-ipv6.bin");
    const Bytes addressV4 = recorded("addr-eth0-ipv4.bin");
    const Bytes addressV6 = recorded("addr-eth0-ipv6.bin");

    // One table takes the steps in order, so each result rests on those before it. reachable needs
    // a default route and, on its interface, a live link and an address of the same family: with
    // the IPv4 address still there, the IPv6 route alone gives 0. The same route added twice goes
    // with one removal. A link that is down keeps its route and address for when it comes up,
    // while a deleted link loses its routes. With routes over both interfaces, eth0 hides the
    // modem's isWWAN.
    struct {
        const char* what;
        Bytes message;
        uint32_t flags;
    } steps[] = {
        { "a live link", eth0, 0 },
        { "a default route without an address", defaultV4, 0 },
        { "the link's address", addressV4, reachable },
        { "the same route again", defaultV4, reachable },
        { "the route removed", withType(defaultV4, RTM_DELROUTE), 0 },
        { "an IPv6 default route", defaultV6, 0 },
        { "an IPv6 address", addressV6, reachable },
        { "the link down", withLinkFlags(eth0, IFF_BROADCAST), 0 },
        { "the link up again", eth0, reachable },
        { "only a subnet route left", withType(defaultV6, RTM_DELROUTE), 0 },
        { "a modem", wwan0, 0 },
        { "a default route over the modem", withRouteInterface(defaultV4, 9), 0 },
        { "the modem's address",
            [&] {
                Bytes address = addressV4;
                const uint32_t index = 9;
                std::memcpy(address.data() + NLMSG_HDRLEN + offsetof(ifaddrmsg, ifa_index), &index, sizeof(index));
                return address;
            }(),
            reachable | isWWAN },
        { "a default route over eth0 too", defaultV4, reachable },
        { "eth0 gone with its routes", withType(eth0, RTM_DELLINK), reachable | isWWAN },
        { "eth0 back: its routes stay gone", eth0, reachable | isWWAN },
        { "the modem gone", withType(wwan0, RTM_DELLINK), 0 },
    };
    RouteTable table;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        for (const RouteMessage& message : parseRouteMessages(step.message))
            table.apply(message);
        // Compared as text so that a failure shows flag letters instead of two numbers.
        EXPECT_EQ(describeReachabilityFlags(step.flags), describeReachabilityFlags(table.reachabilityFlags()));
    }
}

TEST(RouteReachabilityMonitor, ReadsTheMachineAndStopsCleanly)
{
    RunLoop loop;
    auto monitor = ReachabilityMonitor::createRouteMonitor(loop);
    // Read directly, before start, to have a value that the first delivery through the loop can be
    // compared with.
    const std::optional<uint32_t> now = monitor->currentFlags();
    ASSERT_TRUE(now.has_value()) << "the route table could not be read";

    std::optional<uint32_t> heard;
    monitor->start([&heard](uint32_t flags) { heard = flags; });
    // The thread's first dump arrives as a change; the limit only keeps a
    // broken monitor from hanging the suite.
    ASSERT_TRUE(loop.runUntil([&] { return heard.has_value(); }, 30));
    EXPECT_EQ(describeReachabilityFlags(*now), describeReachabilityFlags(*heard));

    // The monitor goes before heard is cleared, so a value seen afterwards can only come from a
    // delivery after its end. runUntilIdle then runs whatever is still queued on the loop, which
    // must not reach the callback.
    monitor.reset();
    heard.reset();
    loop.runUntilIdle();
    EXPECT_FALSE(heard.has_value()) << "nothing is delivered after the monitor is gone";
}
