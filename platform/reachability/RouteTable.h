// RouteTable: the machine's links, addresses and default routes as the route
// netlink messages describe them, and the reachability flags they mean: a
// default route whose interface is up, running and holds an address of the
// route's family makes the network reachable; over a cellular modem's
// interface ("wwan*") only, it is reachable over WWAN.
// REQUIRES: one thread at a time.
#pragma once

#include "platform/reachability/RouteMessage.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace vorel {

class RouteTable {
public:
    // Adds or removes what `message` describes; messages may repeat (a dump
    // and a change can report the same route).
    void apply(const RouteMessage& message);
    void clear();

    uint32_t reachabilityFlags() const;

private:
    struct Link {
        std::string name;
        uint32_t flags { 0 };
    };
    // (interface, family, address bytes)
    using Address = std::tuple<int32_t, uint8_t, std::string>;
    // (interface, family, gateway bytes, priority)
    using Route = std::tuple<int32_t, uint8_t, std::string, uint32_t>;

    bool carriesTraffic(const Route& route) const;
    void forgetInterface(int32_t index);

    std::map<int32_t, Link> m_links;
    std::set<Address> m_addresses;
    std::set<Route> m_defaultRoutes;
};

} // namespace vorel
