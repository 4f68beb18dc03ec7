// Each call opens from the root again: tasks run on several workers at once,
// and a descriptor kept across calls would outlive a removed directory.
#include "rt2/resources/ResolvedDisk.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vorel {

namespace {

bool isOnDisk(const ResolvedPath& resolved)
{
    return resolved.kind != PathKind::Invalid && !resolved.root.empty();
}

// Failures of every kind come back as an invalid descriptor; the error code is dropped here.
UniqueFd openResolved(const ResolvedPath& resolved, int flags, mode_t mode = 0)
{
    if (!isOnDisk(resolved))
        return {};
    int error = 0;
    return openBeneath(resolved.root, resolved.relative(), flags, mode, error);
}

// Takes ownership of the descriptor, so it is closed on every way out. An invalid one gives false,
// which lets callers pass the result of openResolved unchecked. Null bytes are accepted only with
// size 0.
bool writeAll(UniqueFd fd, const void* bytes, uint64_t size)
{
    if (!fd.isValid() || (!bytes && size))
        return false;
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (size) {
        // One call asks for at most 1 GiB and may write less, so the loop advances by what was
        // really written; 2.5 GiB takes at least three rounds.
        const ssize_t written = ::write(fd.get(), next, size_t(std::min<uint64_t>(size, 1u << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        size -= uint64_t(written);
    }
    // Some file systems report a failed write only at close, so its result counts. Releasing first
    // keeps the destructor from closing the same number again.
    return ::close(fd.release()) == 0;
}

} // namespace

std::optional<struct stat> lstatResolved(const ResolvedPath& resolved)
{
    if (!isOnDisk(resolved))
        return std::nullopt;
    const BeneathParent parent = openParentBeneath(resolved.root, resolved.relative());
    if (!parent.directory.isValid()) {
        // Kept for probeDisk: a link on the way.
        errno = parent.error;
        return std::nullopt;
    }
    struct stat status;
    // An empty leaf means the opened directory is itself the entry asked about. Otherwise the last
    // name is examined without following it, which is how probeDisk can see a link.
    const int result = parent.leaf.empty()
        ? fstat(parent.directory.get(), &status)
        : fstatat(parent.directory.get(), parent.leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW);
    if (result != 0)
        return std::nullopt;
    return status;
}

DiskEntry probeDisk(const ResolvedPath& resolved)
{
    const std::optional<struct stat> status = lstatResolved(resolved);
    // isOnDisk goes before errno because lstatResolved returns early for such paths without
    // setting it, and a stale value could pass for a link.
    if (!status)
        return isOnDisk(resolved) && isLinkError(errno) ? DiskEntry::Crossing : DiskEntry::Missing;
    if (S_ISLNK(status->st_mode))
        return DiskEntry::Link;
    if (S_ISREG(status->st_mode))
        return DiskEntry::File;
    if (S_ISDIR(status->st_mode))
        return DiskEntry::Directory;
    return DiskEntry::Other;
}

bool crossesLink(const ResolvedPath& resolved)
{
    const DiskEntry entry = probeDisk(resolved);
    return entry == DiskEntry::Link || entry == DiskEntry::Crossing;
}

DataBuffer readResolvedDiskFile(const ResolvedPath& resolved)
{
    const UniqueFd fd = openResolved(resolved, O_RDONLY);
    struct stat status;
    if (!fd.isValid() || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const uint64_t size = uint64_t(status.st_size);
    // The extra byte holds the closing NUL and keeps the request above zero for an empty file.
    auto* bytes = static_cast<uint8_t*>(std::malloc(size + 1));
    if (!bytes)
        return {};
    uint64_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd.get(), bytes + got, size_t(std::min<uint64_t>(size - got, 1u << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += uint64_t(n);
    }
    // The NUL goes at the count read, not at the size from fstat, since the file may have shrunk
    // in between.
    bytes[got] = 0;
    DataBuffer result;
    result.adopt(bytes, got);
    return result;
}

bool writeResolvedFile(const ResolvedPath& resolved, const void* bytes, uint64_t size)
{
    // Truncation happens at the open, so a write that fails midway has already lost the old
    // contents.
    return writeAll(openResolved(resolved, O_WRONLY | O_CREAT | O_TRUNC, 0666), bytes, size);
}

bool appendResolvedFile(const ResolvedPath& resolved, const void* bytes, uint64_t size)
{
    return writeAll(openResolved(resolved, O_WRONLY | O_APPEND), bytes, size);
}

bool renameResolved(const ResolvedPath& from, const ResolvedPath& to)
{
    if (!isOnDisk(from) || !isOnDisk(to))
        return false;
    const BeneathParent source = openParentBeneath(from.root, from.relative());
    const BeneathParent target = openParentBeneath(to.root, to.relative());
    // An empty leaf leaves no name to rename, so a root itself can be neither source nor target.
    if (!source.directory.isValid() || !target.directory.isValid() || source.leaf.empty() || target.leaf.empty())
        return false;
    return renameat(source.directory.get(), source.leaf.c_str(), target.directory.get(), target.leaf.c_str()) == 0;
}

bool removeResolvedEntry(const ResolvedPath& resolved)
{
    if (!isOnDisk(resolved))
        return false;
    const BeneathParent parent = openParentBeneath(resolved.root, resolved.relative());
    // With flags 0 unlinkat refuses directories, so only a non-directory entry can go.
    return parent.directory.isValid() && !parent.leaf.empty()
        && unlinkat(parent.directory.get(), parent.leaf.c_str(), 0) == 0;
}

bool makeResolvedDirectory(const ResolvedPath& resolved)
{
    int error = 0;
    return isOnDisk(resolved) && makeDirectoriesBeneath(resolved.root, resolved.relative(), error);
}

bool makeResolvedParentDirectory(const ResolvedPath& resolved)
{
    if (!isOnDisk(resolved))
        return false;
    const std::string_view relative = resolved.relative();
    // A trailing slash is skipped so that it does not count as the separator: "a/b/" has size 4,
    // the search starts at index 2 and finds the slash at 1, giving "a", the same as for "a/b". A
    // lone "b" has no slash and gives the empty path, the root itself.
    const size_t slash = relative.find_last_of('/', relative.ends_with('/') ? relative.size() - 2 : relative.npos);
    int error = 0;
    return makeDirectoriesBeneath(
        resolved.root, slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash), error);
}

DirectoryHandle openResolvedDirectory(const ResolvedPath& resolved)
{
    UniqueFd fd = openResolved(resolved, O_RDONLY | O_DIRECTORY);
    if (!fd.isValid())
        return nullptr;
    DirectoryHandle directory(fdopendir(fd.get()));
    // On success the stream owns the descriptor and closedir closes it, so fd must let go; on
    // failure fd still owns and closes it.
    if (directory)
        fd.release();
    return directory;
}

} // namespace vorel
