// Package paths are folded like user paths, so "a/../../../x" cannot leave
// the package root (VirtualPath.ResolvesGamePaths, VirtualPathFuzz.cpp).
#include "rt2/resources/VirtualPath.h"

#include "rt2/base/Url.h"
#include "rt2/resources/FileSystemRoots.h"

namespace vorel {

namespace {

constexpr std::string_view userScheme = "user://";

ResolvedPath invalid(std::string_view path)
{
    return { PathKind::Invalid, std::string(path), std::string(path), {} };
}

} // namespace

std::string_view ResolvedPath::relative() const
{
    std::string_view rest(diskPath);
    // Empty also for the root named without its '/' (the parent of an entry).
    if (root.empty() || !rest.starts_with(root))
        return {};
    rest.remove_prefix(root.size());
    while (rest.starts_with('/'))
        rest.remove_prefix(1);
    return rest;
}

ResolvedPath resolveVirtualPath(std::string_view path)
{
    // A NUL would end the disk path early in every system call, after the
    // folding has been checked ("..\0" is no ".." segment here but is one there).
    if (path.find('\0') != std::string_view::npos)
        return invalid(path);
    const FileSystemRoots& roots = fileSystemRoots();

    if (!path.starts_with(userScheme)) {
        if (path.find("://") != std::string_view::npos || path.starts_with('.') || path.starts_with(':'))
            return invalid(path);
        if (roots.package.empty())
            return invalid(path);
        std::string_view relative = path;
        if (relative.starts_with('/'))
            relative.remove_prefix(1);
        return { PathKind::Package, std::string(relative), roots.package + foldDotSegments(relative), roots.package };
    }

    const Url url(path);
    const char* host = url.host();
    if (!url.isValid() || !host)
        return invalid(path);
    const std::string_view name(host);
    PathKind kind = PathKind::Invalid;
    const std::string* root = nullptr;
    if (name == "user") {
        kind = PathKind::User;
        root = &roots.user;
    } else if (name == "cache") {
        kind = PathKind::Cache;
        root = &roots.cache;
    } else if (name == "tmp") {
        kind = PathKind::Temp;
        root = &roots.temp;
    }
    if (!root || root->empty())
        return invalid(path);
    const char* urlPath = url.path();
    return { kind, std::string(path), *root + (urlPath ? urlPath : ""), *root };
}

} // namespace vorel
