// The file layer keeps to POSIX calls so that each result means exactly what the
// system said. The resource and Documents folders are process-wide settings
// rather than platform lookups: the host decides them (bundle beside the
// program, data folder per application) and tests point them at temporary folders.
#include "rt2/resources/FileOperations.h"

#include "rt2/base/Log.h"
#include "rt2/resources/SafePath.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vorel {

namespace {

// Closes on early returns and drops the result of fclose. Writers release the pointer and close it
// themselves, because buffered data may fail to reach the file only then.
struct CloseFile {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, CloseFile>;

// One mutex guards both paths. The getters return copies made under the lock, so a caller's string
// stays valid when another thread sets a new folder.
struct Folders {
    std::mutex mutex;
    std::string resourcePath;
    std::string documentsPath;
};

Folders& folders()
{
    static Folders* instance = new Folders; // outlives every thread that may still read it at exit
    return *instance;
}

std::string withoutTrailingSlash(std::string path)
{
    // "/data//" becomes "/data", but a lone "/" is kept, since an empty string would no longer
    // name the root.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The disk path of a bundle name, or empty (logged) when the name could leave
// the resource folder.
std::string bundlePath(const std::string& name)
{
    if (name.empty())
        return {};
    if (!isContainedRelativePath(name)) {
        log(LogLevel::Error, "bundle name refused: %s", name.c_str());
        return {};
    }
    // getResourcePath takes the folders mutex, which is not recursive, so this must not be called
    // with it held.
    return getResourcePath() + "/" + name;
}

bool writeAndClose(File file, const void* bytes, uint64_t size)
{
    if (!file)
        return false;
    // A short write is a failure even when the close then succeeds.
    const bool written = !size || std::fwrite(bytes, 1, size, file.get()) == size;
    // The close comes first in the expression so that it happens after a failed write too.
    // release() keeps the deleter from closing the file a second time.
    return std::fclose(file.release()) == 0 && written;
}

} // namespace

bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::string getResourcePath()
{
    std::lock_guard lock(folders().mutex);
    return folders().resourcePath;
}

void setResourcePath(const std::string& path)
{
    std::lock_guard lock(folders().mutex);
    folders().resourcePath = withoutTrailingSlash(path);
}

std::string getDocumentsPath()
{
    std::lock_guard lock(folders().mutex);
    return folders().documentsPath;
}

void setDocumentsPath(const std::string& path)
{
    std::lock_guard lock(folders().mutex);
    folders().documentsPath = withoutTrailingSlash(path);
}

DataBuffer readDiskFile(const std::string& path)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return {};
    struct stat status;
    // fopen can open a folder for reading, so the type is checked on the open file.
    if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const uint64_t size = uint64_t(status.st_size);
    // The extra byte holds the zero written after the content, which lets the bytes be read as a C
    // string. It is not counted in the size given to the buffer.
    auto* bytes = static_cast<uint8_t*>(std::malloc(size + 1));
    if (!bytes)
        return {};
    // `got` is used from here on instead of `size`, because the file may have shrunk since fstat;
    // if it has grown, the added bytes are not read.
    const size_t got = std::fread(bytes, 1, size, file.get());
    bytes[got] = 0;
    DataBuffer result;
    result.adopt(bytes, got);
    return result;
}

DataBuffer readBundleFile(const std::string& name)
{
    const std::string path = bundlePath(name);
    return path.empty() ? DataBuffer {} : readDiskFile(path);
}

bool isRegularFile(const std::string& path)
{
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isDirectory(const std::string& path)
{
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isBundleFile(const std::string& name)
{
    const std::string path = bundlePath(name);
    return !path.empty() && isRegularFile(path);
}

bool isBundleDirectory(const std::string& name)
{
    const std::string path = bundlePath(name);
    return !path.empty() && isDirectory(path);
}

bool writeFile(const std::string& path, const void* bytes, uint64_t size)
{
    if (!bytes && size)
        return false;
    // "wb" empties an existing file before the first byte is written, so a failure can leave it
    // cut short. replaceFileDurably keeps the old content until the new is complete.
    return writeAndClose(File(std::fopen(path.c_str(), "wb")), bytes, size);
}

bool appendFile(const std::string& path, const void* bytes, uint64_t size)
{
    if (!isAbsolutePath(path) || (!bytes && size))
        return false;
    // Creates the file when it is missing; in append mode each write goes to the end of the file.
    return writeAndClose(File(std::fopen(path.c_str(), "ab+")), bytes, size);
}

bool removeFile(const std::string& path)
{
    // On POSIX this removes an empty folder as well as a file.
    return std::remove(path.c_str()) == 0;
}

bool renameFile(const std::string& from, const std::string& to)
{
    // An existing `to` is replaced in one step. Both names must be on the same file system, or the
    // rename fails.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Writes `temporary` in full, then renames it over `path`, so a reader sees either the old content
// or the new. `temporary` must be on the file system of `path`, and whatever it held before is
// lost.
bool replaceFileDurably(const std::string& path, const std::string& temporary, const void* bytes, uint64_t size)
{
    if (!bytes && size)
        return false;
    File file(std::fopen(temporary.c_str(), "wb"));
    if (!file)
        return false;
    // fflush hands the stdio buffer to the kernel and fsync then forces it to disk; in the other
    // order fsync would miss the buffered bytes. Both precede the rename, so that a crash cannot
    // leave the new name on incomplete content.
    const bool written = (!size || std::fwrite(bytes, 1, size, file.get()) == size) && std::fflush(file.get()) == 0
        && ::fsync(fileno(file.get())) == 0;
    if (std::fclose(file.release()) != 0 || !written || !renameFile(temporary, path)) {
        removeFile(temporary);
        return false;
    }
    // The rename itself lives in the folder's entries.
    const size_t slash = path.rfind('/');
    // The folder to sync: "/data/a" gives "/data", "/a" gives "/", and a bare "a" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // From here on false no longer means unchanged: `path` already has the new content, and only
    // its survival of a crash is unconfirmed.
    if (directory < 0)
        return false;
    const bool synced = ::fsync(directory) == 0;
    ::close(directory);
    return synced;
}

bool makeDirectories(const std::string& path)
{
    if (isDirectory(path))
        return true;
    std::string target = path;
    if (!target.empty() && target.back() == '/')
        target.pop_back();

    // Walk back to the deepest folder that exists.
    size_t firstMissing = target.size();
    // With "/d" present, "/d/a/b" moves `firstMissing` from 6 to 4 and stops at the slash at 2.
    // The loop below then makes "/d/a" and the last mkdir "/d/a/b". A relative path whose first
    // folder is missing runs out of slashes and fails.
    while (true) {
        const size_t slash = firstMissing ? target.rfind('/', firstMissing - 1) : std::string::npos;
        if (slash == std::string::npos)
            return false;
        if (slash == 0 || isDirectory(target.substr(0, slash)))
            break;
        firstMissing = slash;
    }
    // Create each missing intermediate folder, then the path itself.
    for (size_t slash = target.find('/', firstMissing); slash != std::string::npos && slash < target.size();
         slash = target.find('/', slash + 1)) {
        if (mkdir(target.substr(0, slash).c_str(), 0777) != 0)
            return false;
    }
    return mkdir(target.c_str(), 0777) == 0;
}

bool makeParentDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    size_t slash = path.rfind('/');
    // A trailing slash belongs to the last name: "/d/a/" has the parent "/d", not "/d/a".
    if (slash != std::string::npos && slash == path.size() - 1)
        slash = slash ? path.rfind('/', slash - 1) : std::string::npos;
    // The parent is the current folder or the root, so there is nothing to create.
    if (slash == std::string::npos || slash == 0)
        return true;
    return makeDirectories(path.substr(0, slash));
}

int64_t getModificationTime(const std::string& path)
{
    struct stat status;
    // 0 stands for failure, so callers cannot tell a missing file from one dated at the epoch.
    if (stat(path.c_str(), &status) != 0)
        return 0;
    return int64_t(status.st_mtime);
}

} // namespace vorel
