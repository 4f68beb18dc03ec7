// BundledGameServer: serves a game shipped in the bundle to the runtime over
// HTTP on 127.0.0.1 (the runtime's network layer downloads only http and
// https). GET and HEAD of files under the root; nothing outside it, whatever
// the request's path says. One thread of its own, joined when the server goes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace vorel {

class BundledGameServer {
public:
    // A server for `root` listening on an ephemeral loopback port, or null
    // (with a logged error) when it cannot listen.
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

// The file under `root` that the request target names, or an empty path when
// it names none there: a query and fragment are dropped, percent escapes
// decoded, and a target with a ".." segment, a NUL or a backslash, or one that
// leads outside `root` through a link, is refused.
std::filesystem::path bundledFileForTarget(const std::filesystem::path& root, std::string_view target);

} // namespace vorel
