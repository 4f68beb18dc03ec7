/*
 * Keeps links, addresses and default routes in three containers and works out the flags from them
 * on demand. Messages may arrive in any order, because a route is checked against its link and
 * addresses only when the flags are asked for.
 */
#include "platform/reachability/RouteTable.h"

#include "platform/reachability/ReachabilityFlags.h"

#include <net/if.h>

namespace vorel {

void RouteTable::apply(const RouteMessage& message)
{
    using Kind = RouteMessage::Kind;
    switch (message.kind) {
    case Kind::LinkAdded:
        // Overwrites the entry, so a repeated message also brings a changed name or new up and
        // running flags.
        m_links[message.interfaceIndex] = { message.interfaceName, message.linkFlags };
        break;
    case Kind::LinkRemoved:
        forgetInterface(message.interfaceIndex);
        break;
    case Kind::AddressAdded:
        m_addresses.insert({ message.interfaceIndex, message.family, message.address });
        break;
    case Kind::AddressRemoved:
        m_addresses.erase({ message.interfaceIndex, message.family, message.address });
        break;
    case Kind::RouteAdded:
        if (message.isDefaultRoute)
            m_defaultRoutes.insert({ message.interfaceIndex, message.family, message.address, message.priority });
        break;
    case Kind::RouteRemoved:
        if (message.isDefaultRoute)
            m_defaultRoutes.erase({ message.interfaceIndex, message.family, message.address, message.priority });
        break;
    case Kind::DumpDone:
    case Kind::Error:
        break;
    }
}

void RouteTable::clear()
{
    m_links.clear();
    m_addresses.clear();
    m_defaultRoutes.clear();
}

// Addresses and routes go with the link, so a later interface that gets the same index does not
// inherit them.
void RouteTable::forgetInterface(int32_t index)
{
    m_links.erase(index);
    std::erase_if(m_addresses, [index](const Address& address) { return std::get<0>(address) == index; });
    std::erase_if(m_defaultRoutes, [index](const Route& route) { return std::get<0>(route) == index; });
}

bool RouteTable::carriesTraffic(const Route& route) const
{
    const int32_t index = std::get<0>(route);
    const uint8_t family = std::get<1>(route);
    auto link = m_links.find(index);
    if (link == m_links.end() || !(link->second.flags & IFF_UP) || !(link->second.flags & IFF_RUNNING))
        return false;
    // An empty string sorts first, so this finds the lowest address of the pair, if there is one.
    // Looking for (3, AF_INET) may land on (3, AF_INET6), hence both comparisons below.
    auto address = m_addresses.lower_bound({ index, family, std::string() });
    return address != m_addresses.end() && std::get<0>(*address) == index && std::get<1>(*address) == family;
}

uint32_t RouteTable::reachabilityFlags() const
{
    bool cellular = false;
    for (const Route& route : m_defaultRoutes) {
        if (!carriesTraffic(route))
            continue;
        // The link must exist here, as carriesTraffic has just found it. One usable route over
        // another interface settles the answer; a cellular one only counts once the loop has found
        // no such route.
        if (m_links.at(std::get<0>(route)).name.starts_with("wwan"))
            cellular = true;
        else
            return ReachabilityFlag::reachable;
    }
    return cellular ? ReachabilityFlag::reachable | ReachabilityFlag::isWWAN : 0u;
}

} // namespace vorel
