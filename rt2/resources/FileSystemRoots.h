// The five directories of the game file system inside the work directory:
// "user/" (the game's own files), "cache/" (saved files), "tmp/" (temporary
// files), "package/" (package entries copied to disk) and "subpacks/"
// (downloaded sub-packages). Each root ends with '/'.
//
// Threads: set on the main thread when a context starts, before any file task
// runs; read from any thread afterwards.
#pragma once

#include <string>

namespace vorel {

struct FileSystemRoots {
    std::string user;
    std::string cache;
    std::string temp;
    std::string package;
    std::string subpackage;
};

// Sets the roots from the work directory of FileUtils and creates each
// directory with its parents.
void initFileSystemRoots();
// The roots; all empty until initFileSystemRoots() ran.
const FileSystemRoots& fileSystemRoots();

} // namespace vorel
