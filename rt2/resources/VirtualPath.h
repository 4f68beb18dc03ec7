// Game paths of the fs object and what they name on disk. A game writes
// "user://user/...", "user://cache/..." and "user://tmp/..." for its own,
// saved and temporary files, and plain relative paths for the entries of its
// mounted packages; resolveVirtualPath() maps each onto its root directory
// (FileSystemRoots.h) so that no game path reaches outside those roots.
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel {

// What a game path names.
enum class PathKind : int32_t {
    Package = 0, // a plain relative path: an entry of the mounted packages
    User = 1, // "user://user/" + path
    Cache = 2, // "user://cache/" + path
    Temp = 3, // "user://tmp/" + path
    Invalid = 4, // anything else; never used for a successful operation
};

struct ResolvedPath {
    PathKind kind { PathKind::Invalid };
    // The game path as given; for Package without its leading '/'.
    std::string path;
    // The kind's root + the path with "." and ".." folded (never above the
    // root); for Invalid the text unchanged.
    std::string diskPath;
    // The kind's root (ending with '/'); empty for Invalid. Disk calls open
    // the rest of diskPath beneath it (BeneathRoot.h).
    std::string root;

    // diskPath after the root, without leading '/'; empty for the root itself.
    std::string_view relative() const;
};

// The prefixes that the system itself writes into results.
constexpr std::string_view cacheVirtualPrefix = "user://cache/";
constexpr std::string_view tempVirtualPrefix = "user://tmp/";

// Resolves a game path:
// - not starting with "user://": Invalid when it contains "://" or starts with
//   '.' or ':'; else Package.
// - "user://" + host + path: parsed as a URL (host lower-cased, query cut,
//   dot segments folded); the host "user", "cache" or "tmp" selects the kind,
//   anything else is Invalid.
// A path with a NUL byte, or any path while the roots are not set, is Invalid.
ResolvedPath resolveVirtualPath(std::string_view path);

} // namespace vorel
