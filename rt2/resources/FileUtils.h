// FileUtils: the runtime's one file-system object. It knows the writable work
// directory and the mounted game packages, and answers every file read: a
// relative name comes from the packages (mount order), else from the bundle; an
// absolute path from disk. Text reads come back as UTF-8.
//
// Threads: reads and package operations may run on any thread (the package list
// locks itself). The work directory and the package key are written only at
// start-up, before any worker runs, and read without a lock.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/resources/PackageList.h"
#include "rt2/resources/ZipArchive.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel {

class FileUtils {
public:
    // The process-wide instance (never destroyed before exit).
    static FileUtils& getInstance();

    FileUtils() = default;
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // Clears the work directory and the package key; the packages stay mounted.
    void reset();
    // Stores `path` with a trailing '/' ("" becomes "/") and logs it.
    void setWorkDirectory(const std::string& path);
    const std::string& getWorkDirectory() const { return m_workDirectory; }
    // The key that deciphers packages mounted by mountPackage(); empty: plain zips.
    void setPackageKey(const std::string& key) { m_packageKey = key; }

    // The bytes of `path`, NUL-terminated. Relative names: a package entry
    // (returned as stored, also in text mode), else the bundle file. Absolute
    // paths: the disk file. With binary false, bundle and disk text is converted
    // to UTF-8 from `charset` (null or empty: UTF-8) or the byte-order mark.
    // Empty when nothing is found.
    DataBuffer getFileData(const std::string& path, bool binary, const char* charset = nullptr);

    [[nodiscard]] Result<DataBuffer> readFromPackages(std::string_view name) { return m_packages.read(name); }
    bool isFileInPackages(std::string_view name) { return m_packages.contains(name); }
    ZipEntryInfo getPackageEntryInfo(std::string_view name) { return m_packages.stat(name); }
    PackageList& packages() { return m_packages; }

    // Absolute: a regular file on disk. Relative: a package entry, else a bundle file.
    bool isFileExist(const std::string& path);
    // Absolute: a directory on disk. Relative: a directory in the bundle.
    bool isDirectoryExist(const std::string& path);

    bool writeFile(const std::string& path, const void* bytes, uint64_t size);
    bool appendFile(const std::string& path, const void* bytes, uint64_t size);
    bool removeFile(const std::string& path);
    bool renameFile(const std::string& from, const std::string& to);
    // Creates the directory and every missing parent.
    bool createDirectory(const std::string& path);
    // Makes sure the directory before the last '/' of `filePath` exists. False
    // when there is no '/' or nothing before it.
    bool createParentDirectory(const std::string& filePath);

    // Mounts the package at `path` (read as getFileData reads it, so a package
    // may sit inside an earlier package or in the bundle), deciphered with the
    // package key when one is set. False, with the list unchanged, when it cannot
    // be read or is no zip archive.
    bool mountPackage(const std::string& path);
    // Mounts the package at `path`, without a key, into `list` instead of the
    // global list.
    bool mountPackageNoKey(PackageList& list, const std::string& path);
    void unmountAllPackages() { m_packages.clear(); }

private:
    bool mountInto(PackageList& list, const std::string& path, const std::string& key);

    std::string m_workDirectory;
    PackageList m_packages;
    std::string m_packageKey;
};

} // namespace vorel
