// A thin owner around fopen: callers get a handle that closes itself.
#include "rt2/base/OpenFile.h"

#include <cerrno>

namespace vorel {

FileHandle openFile(const char* path, const char* mode)
{
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    return FileHandle(std::fopen(path, mode));
}

} // namespace vorel
