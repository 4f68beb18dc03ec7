// BundledGameServer: serves a game shipped in the bundle to the runtime over
// HTTP on 127.0.0.1 (the runtime's network layer downloads only http and
// https). GET and HEAD of files under the root; nothing outside it, whatever
// the request's path says. One thread of its own, joined when the server goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vorel {

class BundledGameServer {
public:
    // A server for `root` listening on the loopback port preferredPort(root)
    // names, or on an ephemeral one when that is taken; null (with a logged
    // error) when it cannot listen at all. The same port from one launch to
    // the next keeps the game's origin, under which the runtime keeps its
    // localStorage, indexedDB and HTTP cache.
    static std::unique_ptr<BundledGameServer> start(const std::filesystem::path& root);
    ~BundledGameServer();
    BundledGameServer(const BundledGameServer&) = delete;
    BundledGameServer& operator=(const BundledGameServer&) = delete;

    // "http://127.0.0.1:<port>/".
    const std::string& baseUrl() const { return m_baseUrl; }

private:
    struct Engine;
    explicit BundledGameServer(std::unique_ptr<Engine> engine);

    std::unique_ptr<Engine> m_engine;
    std::string m_baseUrl;
};

// The port a server for `root` tries first: from the path's text, one of a
// range that no other game is likely to hold.
uint16_t preferredPort(const std::filesystem::path& root);

// The file under `root` that the request target names, or an empty path when
// it names none there: a query and fragment are dropped, percent escapes
// decoded, and a target with a ".." segment, a NUL or a backslash, or one that
// leads outside `root` through a link, is refused.
std::filesystem::path bundledFileForTarget(const std::filesystem::path& root, std::string_view target);

} // namespace vorel
