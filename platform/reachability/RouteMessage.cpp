// The route netlink parser. Every length comes from the kernel's datagram and
// is checked against what is left of it before a byte is read: a header or an
// attribute that claims more than there is ends the parse.
#include "platform/reachability/RouteMessage.h"

#include "rt2/base/Log.h"

#include <cstring>
#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <optional>
#include <sys/socket.h>

namespace vorel {

namespace {

// Copies the value out with memcpy instead of casting the pointer, since nothing about a span
// promises the alignment T needs. T has to be trivially copyable.
template <typename T> std::optional<T> readAt(std::span<const uint8_t> bytes, size_t offset)
{
    // The offset is tested first so that the subtraction cannot wrap below zero. With 10 bytes and
    // offset 8, a 4-byte T gives nullopt because only 2 bytes are left.
    if (offset > bytes.size() || sizeof(T) > bytes.size() - offset)
        return std::nullopt;
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Calls `visit(type, payload)` for each attribute of `bytes`; false when an
// attribute's length does not fit.
template <typename Visit> bool forEachAttribute(std::span<const uint8_t> bytes, Visit&& visit)
{
    size_t offset = 0;
    // The offset stays at or below bytes.size(), so the subtraction cannot wrap, and the test
    // guarantees that readAt below has a full header to return. One to three bytes left at the end
    // are too few for a header and are ignored without failing.
    while (bytes.size() - offset >= sizeof(rtattr)) {
        auto attribute = readAt<rtattr>(bytes, offset);
        const size_t length = attribute->rta_len;
        // The length counts the 4-byte header itself, so anything smaller is malformed; a length
        // of 0 would also keep the loop on the same attribute forever.
        if (length < sizeof(rtattr) || length > bytes.size() - offset)
            return false;
        // The mask strips the nested and byte-order flag bits, which would otherwise keep the type
        // from equalling the plain constants the visitors compare with.
        visit(attribute->rta_type & NLA_TYPE_MASK, bytes.subspan(offset + RTA_LENGTH(0), length - RTA_LENGTH(0)));
        // Attributes start on 4-byte boundaries, but the last one may lack its padding: a length
        // of 5 steps 8 bytes, or just 5 when no more remain.
        offset += std::min<size_t>(RTA_ALIGN(length), bytes.size() - offset);
    }
    return true;
}

// Ends at the first NUL or at the end of the payload, so a name without a terminator is not read
// past its bytes.
std::string textOf(std::span<const uint8_t> payload)
{
    const auto* begin = reinterpret_cast<const char*>(payload.data());
    return std::string(begin, strnlen(begin, payload.size()));
}

std::string bytesOf(std::span<const uint8_t> payload)
{
    return std::string(reinterpret_cast<const char*>(payload.data()), payload.size());
}

// Like the two parsers below, it may return false with the message partly filled in;
// parseRouteMessages then drops that message.
bool parseLink(std::span<const uint8_t> body, RouteMessage& message)
{
    auto info = readAt<ifinfomsg>(body, 0);
    if (!info)
        return false;
    message.interfaceIndex = info->ifi_index;
    message.linkFlags = info->ifi_flags;
    return forEachAttribute(body.subspan(NLMSG_ALIGN(sizeof(ifinfomsg))), [&](uint16_t type, auto payload) {
        if (type == IFLA_IFNAME)
            message.interfaceName = textOf(payload);
    });
}

bool parseAddress(std::span<const uint8_t> body, RouteMessage& message)
{
    auto info = readAt<ifaddrmsg>(body, 0);
    if (!info)
        return false;
    message.interfaceIndex = int32_t(info->ifa_index);
    message.family = info->ifa_family;
    // Kept apart until all attributes are seen, so the outcome does not depend on which of the two
    // address attributes comes first.
    std::string local;
    const bool fits = forEachAttribute(body.subspan(NLMSG_ALIGN(sizeof(ifaddrmsg))), [&](uint16_t type, auto payload) {
        if (type == IFA_ADDRESS)
            message.address = bytesOf(payload);
        else if (type == IFA_LOCAL)
            local = bytesOf(payload);
    });
    // On a point-to-point link IFA_ADDRESS is the peer's; IFA_LOCAL is ours.
    if (!local.empty())
        message.address = local;
    return fits;
}

bool parseRoute(std::span<const uint8_t> body, RouteMessage& message)
{
    auto info = readAt<rtmsg>(body, 0);
    if (!info)
        return false;
    message.family = info->rtm_family;
    // The header field has only 8 bits; a table id that does not fit arrives in RTA_TABLE, which
    // replaces this value when present.
    uint32_t table = info->rtm_table;
    const bool fits = forEachAttribute(body.subspan(NLMSG_ALIGN(sizeof(rtmsg))), [&](uint16_t type, auto payload) {
        if (type == RTA_TABLE) {
            if (auto value = readAt<uint32_t>(payload, 0))
                table = *value;
        } else if (type == RTA_OIF) {
            if (auto value = readAt<int32_t>(payload, 0))
                message.interfaceIndex = *value;
        } else if (type == RTA_PRIORITY) {
            if (auto value = readAt<uint32_t>(payload, 0))
                message.priority = *value;
        } else if (type == RTA_GATEWAY) {
            message.address = bytesOf(payload);
        } else if (type == RTA_MULTIPATH && message.interfaceIndex == 0) {
            // Reads the first next hop alone, and only while no output interface is known. The
            // attributes nested in the hop are not visited, so a gateway given there does not
            // reach the address.
            if (auto hop = readAt<rtnexthop>(payload, 0))
                message.interfaceIndex = hop->rtnh_ifindex;
        }
    });
    // Decided after the attributes, since RTA_TABLE may have changed the table. A prefix length of
    // 0 matches every destination, and the type test leaves out blackhole and unreachable routes.
    message.isDefaultRoute = info->rtm_dst_len == 0 && table == RT_TABLE_MAIN && info->rtm_type == RTN_UNICAST;
    return fits;
}

} // namespace

std::vector<RouteMessage> parseRouteMessages(std::span<const uint8_t> datagram)
{
    std::vector<RouteMessage> messages;
    size_t offset = 0;
    while (datagram.size() - offset >= sizeof(nlmsghdr)) {
        auto header = readAt<nlmsghdr>(datagram, offset);
        const size_t length = header->nlmsg_len;
        if (length < sizeof(nlmsghdr) || length > datagram.size() - offset) {
            log(LogLevel::Error, "route message of %zu bytes does not fit its datagram", length);
            break;
        }
        const auto body = datagram.subspan(offset + NLMSG_HDRLEN, length - NLMSG_HDRLEN);
        // Advances before the switch because the default case continues the loop; otherwise a
        // skipped type would be read again without end.
        offset += std::min<size_t>(NLMSG_ALIGN(length), datagram.size() - offset);

        RouteMessage message;
        bool parsed = true;
        switch (header->nlmsg_type) {
        case RTM_NEWLINK:
        case RTM_DELLINK:
            message.kind
                = header->nlmsg_type == RTM_NEWLINK ? RouteMessage::Kind::LinkAdded : RouteMessage::Kind::LinkRemoved;
            parsed = parseLink(body, message);
            break;
        case RTM_NEWADDR:
        case RTM_DELADDR:
            message.kind = header->nlmsg_type == RTM_NEWADDR ? RouteMessage::Kind::AddressAdded
                                                             : RouteMessage::Kind::AddressRemoved;
            parsed = parseAddress(body, message);
            break;
        case RTM_NEWROUTE:
        case RTM_DELROUTE:
            message.kind = header->nlmsg_type == RTM_NEWROUTE ? RouteMessage::Kind::RouteAdded
                                                              : RouteMessage::Kind::RouteRemoved;
            parsed = parseRoute(body, message);
            break;
        case NLMSG_DONE:
            message.kind = RouteMessage::Kind::DumpDone;
            break;
        case NLMSG_ERROR:
            message.kind = RouteMessage::Kind::Error;
            // The payload of an error message begins with the errno value; the copy of the request
            // that may follow it is not needed.
            if (auto error = readAt<int32_t>(body, 0))
                message.error = *error;
            else
                parsed = false;
            break;
        default:
            continue;
        }
        if (!parsed) {
            log(LogLevel::Error, "route message of type %u is malformed", unsigned(header->nlmsg_type));
            // Outside the switch, so this leaves the loop and gives up the rest of the datagram.
            break;
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

} // namespace vorel
