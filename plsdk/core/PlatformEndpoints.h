// The platform API's endpoint paths and how each travels: S scrambled
// (NetWorkManager), F form post (TSQZamNetTool), W opened as a web page.
// Every request URL is the base URL (PlatformSettings) followed by a path.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace vorel {

enum class PlatformTransport : char { Scrambled = 'S', Form = 'F', WebPage = 'W' };

struct PlatformEndpoint {
    std::string_view path;
    PlatformTransport transport;
};

// Every endpoint, in the order of the API's table.
std::span<const PlatformEndpoint> platformEndpoints();
// The transport of `path`, or nullopt when it is not an endpoint.
std::optional<PlatformTransport> platformTransportOf(std::string_view path);

} // namespace vorel
