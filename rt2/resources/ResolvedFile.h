// File operations on resolved game paths (VirtualPath.h): the tests, reads and
// stat records that the fs object's tasks share, recursive removal, and the
// copying of package entries to disk for code that needs a real file (fonts,
// audio, uploads).
//
// Threads: any thread (the package list locks itself). Logging only where noted.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/resources/VirtualPath.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel {

struct FsStat {
    int64_t mode { 0 };
    int64_t size { 0 };
    int64_t lastAccessedTime { 0 }; // seconds since the epoch
    int64_t lastModifiedTime { 0 };
    bool isDirectory { false };
};

// Invalid: false; Package: a mounted package holds the path; else the disk
// path is a regular file (reached without crossing a link, ResolvedDisk.h).
bool isResolvedFile(const ResolvedPath& resolved);
// False for Package and Invalid; else the disk path is a directory.
bool isResolvedDirectory(const ResolvedPath& resolved);
// Invalid: empty. Package: the entry's bytes as stored. Else the disk file,
// converted to UTF-8 (byte-order mark dropped) unless `binary`.
DataBuffer readResolvedFile(const ResolvedPath& resolved, bool binary);
// The stat record, or none: a virtual path ending in ".js" has none; a package
// file has mode 0100600, its uncompressed size and its DOS time (local time)
// for both times; a disk file or directory has what stat() says.
std::optional<FsStat> statResolved(const ResolvedPath& resolved);
// {"mode":..,"size":..,"lastAccessedTime":..,"lastModifiedTime":..}
std::string fsStatToJson(const FsStat& stat);
// Removes a file, a symbolic link or an empty directory; with `recursive`, a
// directory and everything in it (links are removed, never followed). Stops
// at the first failure. False when the path does not exist, lies behind a
// link, or a removal fails.
bool removePath(const ResolvedPath& resolved, bool recursive);
// The text before the last '/' (ignoring one trailing '/'); empty when there
// is none or it is the first character.
std::string getParentPath(const std::string& path);
// Copies the package entry `entryName` to package root + entryName (replacing
// a file there) and sets `diskPath` to it. Names that could leave the package
// root are refused. Failures are logged and give false.
bool staticUnzipFile(const std::string& entryName, std::string& diskPath);
// A disk path for a game path: a package entry (named by `path` as given) is
// copied to disk first. Empty for every other kind and on failure.
std::string getDiskPath(const std::string& path);

} // namespace vorel
