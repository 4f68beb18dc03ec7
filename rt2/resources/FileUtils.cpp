// FileUtils keeps the search order in one place (getFileData) so that every
// reader of game files, from the fs object to the resource cache, sees the same
// file for the same name. Package entries are handed back exactly as stored:
// games ship them already in the form they want.
#include "rt2/resources/FileUtils.h"

#include "rt2/base/Log.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/Rc4.h"
#include "rt2/resources/TextDecoding.h"

#include <memory>

namespace vorel {

FileUtils& FileUtils::getInstance()
{
    static FileUtils* instance = new FileUtils; // workers may still read at exit
    return *instance;
}

void FileUtils::reset()
{
    m_workDirectory.clear();
    m_packageKey.clear();
}

void FileUtils::setWorkDirectory(const std::string& path)
{
    log(LogLevel::Warning, "work directory: %s", path.c_str());
    m_workDirectory = path;
    if (m_workDirectory.empty() || m_workDirectory.back() != '/')
        m_workDirectory += '/';
}

DataBuffer FileUtils::getFileData(const std::string& path, bool binary, const char* charset)
{
    DataBuffer data;
    if (isAbsolutePath(path))
        data = readDiskFile(path);
    else {
        Result<DataBuffer> packaged = readFromPackages(path);
        if (packaged)
            return std::move(*packaged);
        // A damaged entry is logged, then the bundle may still hold the file.
        if (!packaged.status().isNotFound())
            log(LogLevel::Error, "read %s from packages failed: %s", path.c_str(),
                packaged.status().toString().c_str());
        data = readBundleFile(path);
    }
    if (!binary)
        decodeTextToUtf8(data, charset ? charset : "", path);
    return data;
}

bool FileUtils::isFileExist(const std::string& path)
{
    if (path.empty())
        return false;
    if (isAbsolutePath(path))
        return isRegularFile(path);
    return isFileInPackages(path) || isBundleFile(path);
}

bool FileUtils::isDirectoryExist(const std::string& path)
{
    if (path.empty())
        return false;
    if (isAbsolutePath(path))
        return isDirectory(path);
    return isBundleDirectory(path);
}

bool FileUtils::writeFile(const std::string& path, const void* bytes, uint64_t size)
{
    return vorel::writeFile(path, bytes, size);
}

bool FileUtils::appendFile(const std::string& path, const void* bytes, uint64_t size)
{
    return vorel::appendFile(path, bytes, size);
}

bool FileUtils::removeFile(const std::string& path)
{
    return vorel::removeFile(path);
}

bool FileUtils::renameFile(const std::string& from, const std::string& to)
{
    return vorel::renameFile(from, to);
}

bool FileUtils::createDirectory(const std::string& path)
{
    return makeDirectories(path);
}

bool FileUtils::createParentDirectory(const std::string& filePath)
{
    const size_t slash = filePath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string parent = filePath.substr(0, slash);
    return isDirectory(parent) || makeDirectories(parent);
}

bool FileUtils::mountPackage(const std::string& path)
{
    return mountInto(m_packages, path, m_packageKey);
}

bool FileUtils::mountPackageNoKey(PackageList& list, const std::string& path)
{
    return mountInto(list, path, {});
}

bool FileUtils::mountInto(PackageList& list, const std::string& path, const std::string& key)
{
    auto archive = std::make_unique<ZipArchive>();
    if (key.empty() && isAbsolutePath(path)) {
        if (!archive->openFile(path))
            return false;
    } else {
        DataBuffer bytes = getFileData(path, true);
        if (bytes.isNull())
            return false;
        // Deciphered in place and handed to the archive without a copy. The
        // result is only checked by opening it as a zip: the format has no
        // check value of its own.
        if (!key.empty())
            rc4Transform(key, bytes.getBytes(), bytes.getSize());
        if (!archive->openMemory(std::move(bytes)))
            return false;
    }
    list.mount(std::move(archive));
    return true;
}

} // namespace vorel
