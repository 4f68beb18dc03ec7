// Every disk call here takes a path that resolveVirtualPath() already kept
// under its root, or a package entry name checked by isContainedRelativePath(),
// and opens it beneath that root without crossing a link (ResolvedDisk.h).
#include "rt2/resources/ResolvedFile.h"

#include "rt2/base/Log.h"
#include "rt2/resources/FileSystemRoots.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/ResolvedDisk.h"
#include "rt2/resources/SafePath.h"
#include "rt2/resources/TextDecoding.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorel {

namespace {

constexpr int64_t packageFileMode = 0100600;

std::atomic<uint64_t> s_unzipSerial { 0 };

// A packed DOS date (high half) and time (low half) as seconds since the
// epoch, read as local time.
int64_t dosDateTimeToEpoch(uint64_t dosDateTime)
{
    const uint32_t date = uint32_t(dosDateTime >> 16) & 0xffff;
    const uint32_t time = uint32_t(dosDateTime) & 0xffff;
    struct tm parts = {};
    parts.tm_year = int((date >> 9) & 0x7f) + 80;
    parts.tm_mon = int((date >> 5) & 0x0f) - 1;
    parts.tm_mday = int(date & 0x1f);
    parts.tm_hour = int((time >> 11) & 0x1f);
    parts.tm_min = int((time >> 5) & 0x3f);
    parts.tm_sec = int(time & 0x1f) * 2;
    parts.tm_isdst = -1;
    const time_t seconds = mktime(&parts);
    return seconds == time_t(-1) ? 0 : int64_t(seconds);
}

// Removes `name` of the directory `parent`: a file or a link itself, an
// empty directory, or with `recursive` a directory and what it holds.
bool removeAt(int parent, const char* name, bool recursive)
{
    struct stat status;
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
        return unlinkat(parent, name, 0) == 0;
    if (recursive) {
        UniqueFd fd(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.isValid())
            return false;
        DirectoryHandle directory(fdopendir(fd.get()));
        if (!directory)
            return false;
        fd.release();
        while (const dirent* entry = readdir(directory.get())) {
            const std::string_view entryName(entry->d_name);
            if (entryName == "." || entryName == "..")
                continue;
            if (!removeAt(dirfd(directory.get()), entry->d_name, true))
                return false;
        }
    }
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// A package entry name as a resolved path below the package root.
ResolvedPath packageDiskPath(const std::string& root, const std::string& name)
{
    return { PathKind::Package, name, root + name, root };
}

} // namespace

bool isResolvedFile(const ResolvedPath& resolved)
{
    switch (resolved.kind) {
    case PathKind::Invalid:
        return false;
    case PathKind::Package:
        return FileUtils::getInstance().isFileInPackages(resolved.path);
    default:
        return probeDisk(resolved) == DiskEntry::File;
    }
}

bool isResolvedDirectory(const ResolvedPath& resolved)
{
    if (resolved.kind == PathKind::Package || resolved.kind == PathKind::Invalid)
        return false;
    return probeDisk(resolved) == DiskEntry::Directory;
}

DataBuffer readResolvedFile(const ResolvedPath& resolved, bool binary)
{
    FileUtils& files = FileUtils::getInstance();
    switch (resolved.kind) {
    case PathKind::Invalid:
        return {};
    case PathKind::Package: {
        Result<DataBuffer> bytes = files.readFromPackages(resolved.path);
        return bytes ? std::move(*bytes) : DataBuffer();
    }
    default: {
        DataBuffer data = readResolvedDiskFile(resolved);
        if (!binary)
            decodeTextToUtf8(data, "", resolved.diskPath);
        return data;
    }
    }
}

std::optional<FsStat> statResolved(const ResolvedPath& resolved)
{
    if (resolved.path.ends_with(".js"))
        return std::nullopt;
    const bool file = isResolvedFile(resolved);
    if (file && resolved.kind == PathKind::Package) {
        const ZipEntryInfo entry = FileUtils::getInstance().getPackageEntryInfo(resolved.path);
        const int64_t time = dosDateTimeToEpoch(entry.dosDateTime);
        return FsStat { packageFileMode, int64_t(entry.uncompressedSize), time, time, false };
    }
    if (!file && !isResolvedDirectory(resolved))
        return std::nullopt;
    const std::optional<struct stat> status = lstatResolved(resolved);
    if (!status)
        return std::nullopt;
    return FsStat { int64_t(status->st_mode), int64_t(status->st_size), int64_t(status->st_atime),
        int64_t(status->st_mtime), !file };
}

std::string fsStatToJson(const FsStat& stat)
{
    char text[160];
    snprintf(text, sizeof text,
        "{\"mode\":%" PRId64 ",\"size\":%" PRId64 ",\"lastAccessedTime\":%" PRId64 ",\"lastModifiedTime\":%" PRId64 "}",
        stat.mode, stat.size, stat.lastAccessedTime, stat.lastModifiedTime);
    return text;
}

bool removePath(const ResolvedPath& resolved, bool recursive)
{
    if (resolved.kind == PathKind::Invalid || resolved.root.empty())
        return false;
    const BeneathParent parent = openParentBeneath(resolved.root, resolved.relative());
    if (!parent.directory.isValid())
        return false;
    if (!parent.leaf.empty())
        return removeAt(parent.directory.get(), parent.leaf.c_str(), recursive);
    // The root itself: named from its own parent, which the runtime chose.
    std::string root = resolved.root;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const size_t slash = root.rfind('/');
    if (slash == std::string::npos)
        return false;
    const UniqueFd above(open(slash ? root.substr(0, slash).c_str() : "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return above.isValid() && removeAt(above.get(), root.c_str() + slash + 1, recursive);
}

std::string getParentPath(const std::string& path)
{
    if (path.empty())
        return {};
    const size_t searchEnd = path.back() == '/' ? path.size() - 1 : path.size();
    if (searchEnd == 0)
        return {};
    const size_t slash = path.rfind('/', searchEnd - 1);
    if (slash == std::string::npos || slash == 0)
        return {};
    return path.substr(0, slash);
}

bool staticUnzipFile(const std::string& entryName, std::string& diskPath)
{
    FileUtils& files = FileUtils::getInstance();
    const std::string& root = fileSystemRoots().package;
    // The entry name becomes a disk path below the package root: a name that
    // could climb out of it is refused like a missing entry.
    if (root.empty() || !isContainedRelativePath(entryName) || !files.isFileInPackages(entryName)) {
        log(LogLevel::Error, "staticUnzipFile fileExist fail: [%s]", entryName.c_str());
        return false;
    }
    const ResolvedPath target = packageDiskPath(root, entryName);
    if (!makeResolvedParentDirectory(target)) {
        log(LogLevel::Error, "staticUnzipFile makeParentDir fail: [%s]", entryName.c_str());
        return false;
    }
    // An entry that cannot be read writes nothing rather than an empty file.
    // The copy is written beside the target and renamed over it, so that a
    // reader of an earlier copy (a decoder on another thread) never sees a
    // half-written file.
    const Result<DataBuffer> bytes = files.readFromPackages(entryName);
    const ResolvedPath partial = packageDiskPath(root, entryName + "#unzip" + std::to_string(++s_unzipSerial));
    if (!bytes || !writeResolvedFile(partial, bytes->getBytes(), bytes->getSize())
        || !renameResolved(partial, target)) {
        removeResolvedEntry(partial);
        log(LogLevel::Error, "staticUnzipFile writeFile fail: [%s]", entryName.c_str());
        return false;
    }
    diskPath = target.diskPath;
    return true;
}

std::string getDiskPath(const std::string& path)
{
    if (resolveVirtualPath(path).kind != PathKind::Package)
        return {};
    std::string diskPath;
    return staticUnzipFile(path, diskPath) ? diskPath : std::string();
}

} // namespace vorel
