// Every disk call here takes a path that resolveVirtualPath() already kept
// under its root, or a package entry name checked by isContainedRelativePath().
#include "rt2/resources/ResolvedFile.h"

#include "rt2/base/Log.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileSystemRoots.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/SafePath.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace vorel {

namespace {

struct CloseDirectory {
    void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, CloseDirectory>;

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

std::string joinPath(const std::string& directory, const char* name)
{
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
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
        return isRegularFile(resolved.diskPath);
    }
}

bool isResolvedDirectory(const ResolvedPath& resolved)
{
    if (resolved.kind == PathKind::Package || resolved.kind == PathKind::Invalid)
        return false;
    return isDirectory(resolved.diskPath);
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
    default:
        return files.getFileData(resolved.diskPath, binary);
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
    struct stat status;
    if (stat(resolved.diskPath.c_str(), &status) != 0)
        return std::nullopt;
    return FsStat { int64_t(status.st_mode), int64_t(status.st_size), int64_t(status.st_atime),
        int64_t(status.st_mtime), !file };
}

std::string fsStatToJson(const FsStat& stat)
{
    char text[160];
    snprintf(text, sizeof text,
        "{\"mode\":%" PRId64 ",\"size\":%" PRId64 ",\"lastAccessedTime\":%" PRId64 ",\"lastModifiedTime\":%" PRId64 "}",
        stat.mode, stat.size, stat.lastAccessedTime, stat.lastModifiedTime);
    return text;
}

bool removePath(const std::string& diskPath, bool recursive)
{
    // lstat, not stat: a link to a directory is removed as a link, so a
    // recursive removal never walks into what the link points at.
    struct stat status;
    if (lstat(diskPath.c_str(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode) || !recursive)
        return std::remove(diskPath.c_str()) == 0;
    {
        DirectoryHandle directory(opendir(diskPath.c_str()));
        if (!directory)
            return false;
        while (const dirent* entry = readdir(directory.get())) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            if (!removePath(joinPath(diskPath, entry->d_name), true))
                return false;
        }
    }
    return std::remove(diskPath.c_str()) == 0;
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

bool ensureParentDirectory(const std::string& path)
{
    const std::string parent = getParentPath(path);
    if (FileUtils::getInstance().createDirectory(parent))
        return true;
    log(LogLevel::Error, "mkdir [%s] failed", parent.c_str());
    return false;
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
    const std::string target = root + entryName;
    if (!ensureParentDirectory(target)) {
        log(LogLevel::Error, "staticUnzipFile makeParentDir fail: [%s]", entryName.c_str());
        return false;
    }
    // An entry that cannot be read writes nothing rather than an empty file.
    // The copy is written beside the target and renamed over it, so that a
    // reader of an earlier copy (a decoder on another thread) never sees a
    // half-written file.
    const Result<DataBuffer> bytes = files.readFromPackages(entryName);
    const std::string partial = target + "#unzip" + std::to_string(++s_unzipSerial);
    if (!bytes || !files.writeFile(partial, bytes->getBytes(), bytes->getSize())
        || !files.renameFile(partial, target)) {
        files.removeFile(partial);
        log(LogLevel::Error, "staticUnzipFile writeFile fail: [%s]", entryName.c_str());
        return false;
    }
    diskPath = target;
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
