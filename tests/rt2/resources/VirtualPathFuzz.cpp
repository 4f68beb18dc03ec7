// libFuzzer entry for resolveVirtualPath: whatever text a game passes, a path
// of the kinds Package, User, Cache and Temp resolves to a disk path under its
// own root, with no ".." segment in what follows the root (as the system calls
// see it: up to the first NUL). A violation traps.
//
// Built into the unit tests too (VirtualPath.FuzzEntryHoldsOnTrickyInputs),
// which feed it a fixed corpus, so the entry compiles and runs without libFuzzer.
#include "rt2/resources/FileSystemRoots.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/VirtualPath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

const std::string& rootOf(vorel::PathKind kind)
{
    const vorel::FileSystemRoots& roots = vorel::fileSystemRoots();
    switch (kind) {
    case vorel::PathKind::Package:
        return roots.package;
    case vorel::PathKind::User:
        return roots.user;
    case vorel::PathKind::Cache:
        return roots.cache;
    default:
        return roots.temp;
    }
}

bool hasDotDotSegment(std::string_view path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The roots need a work directory; nothing is created under it here.
    if (vorel::fileSystemRoots().user.empty()) {
        vorel::FileUtils::getInstance().setWorkDirectory("/nonexistent-vorel-fuzz/work/");
        vorel::initFileSystemRoots();
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vorel::ResolvedPath resolved = vorel::resolveVirtualPath(text);
    if (resolved.kind == vorel::PathKind::Invalid)
        return 0;
    const std::string& root = rootOf(resolved.kind);
    const std::string_view disk(resolved.diskPath.c_str()); // as a system call sees it
    if (root.empty() || !disk.starts_with(root) || hasDotDotSegment(disk.substr(root.size())))
        __builtin_trap();
    return 0;
}
