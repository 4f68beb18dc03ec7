// The file layer: thin free functions over the system's file calls, and the two
// folders the runtime is given by its host (the bundle's resources and the
// Documents folder). Everything above reads and writes files through these.
// Every function may be called from any thread; failures are reported only
// through the result, never logged, except a refused bundle name.
#pragma once

#include "rt2/base/DataBuffer.h"

#include <cstdint>
#include <string>

namespace vorel {

// False for an empty path; true when it starts with '/'.
bool isAbsolutePath(const std::string& path);

// The bundle's resource folder, without a trailing '/'. The host sets it from its
// platform layer at start; empty until then.
std::string getResourcePath();
void setResourcePath(const std::string& path);
// The application's Documents folder (the runtime core keeps its logs there).
std::string getDocumentsPath();
void setDocumentsPath(const std::string& path);

// The whole regular file at `path`, followed by a NUL that the size does not
// count. Empty when the file cannot be opened or is not a regular file.
DataBuffer readDiskFile(const std::string& path);
// readDiskFile of the resource folder + "/" + name. A name that is absolute or
// has a ".." segment is refused (logged) before any disk call.
DataBuffer readBundleFile(const std::string& name);

bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);
// The tests above for a name inside the resource folder; unsafe names as in
// readBundleFile give false.
bool isBundleFile(const std::string& name);
bool isBundleDirectory(const std::string& name);

// Creates or truncates `path` and writes `size` bytes. False when bytes is null
// with size > 0, or when opening, writing or closing fails.
bool writeFile(const std::string& path, const void* bytes, uint64_t size);
// Appends to `path` (created when missing). False for an empty or relative path,
// for null bytes with size > 0, and when opening, writing or closing fails.
bool appendFile(const std::string& path, const void* bytes, uint64_t size);
// remove(): a file or an empty directory.
bool removeFile(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);
// Replaces the file at `path` with `size` bytes so that a crash or power cut
// leaves either the old or the new content whole: writes them to `temporary`,
// flushes it to the disk, renames it over `path` and flushes the folder.
// False (and `temporary` removed) when a step fails.
bool replaceFileDurably(const std::string& path, const std::string& temporary, const void* bytes, uint64_t size);

// Creates `path` and every missing parent (mode 0777). True when it already is a
// directory. A relative path whose first component is missing fails.
bool makeDirectories(const std::string& path);
// makeDirectories of the text before the last '/' (ignoring one trailing '/').
// False for an empty path; true when there is no such '/' or it is the root.
bool makeParentDirectories(const std::string& path);

// The modification time in whole seconds since the epoch; 0 when stat fails.
int64_t getModificationTime(const std::string& path);

} // namespace vorel
