// The disk side of resolved game paths (VirtualPath.h): every call opens the
// path beneath its kind's root and never crosses a symbolic link, so a link in
// the data folder cannot lead a game path outside it. A link as the last name
// is looked at and removed as a link, never followed.
//
// Threads: any thread. Failures are reported through the result, never logged.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/resources/BeneathRoot.h"
#include "rt2/resources/VirtualPath.h"

#include <cstdint>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace vorel {

// What the disk path of a resolved path names, links not followed.
enum class DiskEntry {
    Missing, // nothing there, the path is Invalid, or a file stands where a folder must
    File,
    Directory,
    Link, // the last name is a symbolic link
    Crossing, // a folder on the way is a symbolic link
    Other, // a device, socket or pipe
};
DiskEntry probeDisk(const ResolvedPath& resolved);
// True when the path is on disk behind a link or is one (Link or Crossing).
bool crossesLink(const ResolvedPath& resolved);
// lstat of the disk path; none when it cannot be reached beneath the root.
std::optional<struct stat> lstatResolved(const ResolvedPath& resolved);

// The whole regular file, followed by a NUL that the size does not count.
// Empty when it is no regular file or cannot be read.
DataBuffer readResolvedDiskFile(const ResolvedPath& resolved);
// Creates or truncates the file and writes `size` bytes.
bool writeResolvedFile(const ResolvedPath& resolved, const void* bytes, uint64_t size);
// Appends to an existing file.
bool appendResolvedFile(const ResolvedPath& resolved, const void* bytes, uint64_t size);
// rename(2) of one disk path to the other, each beneath its own root.
bool renameResolved(const ResolvedPath& from, const ResolvedPath& to);
// Removes a file or a symbolic link (never what it points at).
bool removeResolvedEntry(const ResolvedPath& resolved);
// Creates the directory and its missing parents; true when it already is one.
bool makeResolvedDirectory(const ResolvedPath& resolved);
// Creates the directory holding the last name of the path, with its parents.
bool makeResolvedParentDirectory(const ResolvedPath& resolved);

struct CloseDirectory {
    void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, CloseDirectory>;
// The directory opened for listing; null when it is none or is behind a link.
DirectoryHandle openResolvedDirectory(const ResolvedPath& resolved);

} // namespace vorel
