// RouteMessage: what reachability needs of one message of the kernel's route
// netlink family (links, addresses and routes, IPv4 and IPv6), and the parser
// of a datagram of such messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorel {

struct RouteMessage {
    enum class Kind { LinkAdded, LinkRemoved, AddressAdded, AddressRemoved, RouteAdded, RouteRemoved, DumpDone, Error };

    Kind kind { Kind::Error };
    // Links and addresses: the interface; routes: the output interface (the
    // first next hop's for a multipath route); 0 when there is none.
    int32_t interfaceIndex { 0 };
    // Links: the interface name and its IFF_* flags.
    std::string interfaceName;
    uint32_t linkFlags { 0 };
    // Addresses and routes: AF_INET or AF_INET6.
    uint8_t family { 0 };
    // Addresses: the address bytes; routes: the gateway bytes (may be empty).
    std::string address;
    // Routes: a unicast route of the main table to every destination.
    bool isDefaultRoute { false };
    uint32_t priority { 0 };
    // Errors: the negative errno the kernel answered (0 for an acknowledgement).
    int32_t error { 0 };
};

// The messages of one netlink datagram, in order. Messages of other types are
// skipped; a message whose lengths do not fit the datagram ends the parse
// (logged), keeping the messages before it.
std::vector<RouteMessage> parseRouteMessages(std::span<const uint8_t> datagram);

} // namespace vorel
