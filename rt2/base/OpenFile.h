// The one point through which image and file code opens files with the C
// library, so that every FILE* is closed by its owner going out of scope.
#pragma once

#include <cstdio>
#include <memory>

namespace vorel {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// fopen(path, mode); null (with errno set) when the file cannot be opened or
// either argument is null. May be called from any thread.
FileHandle openFile(const char* path, const char* mode);

} // namespace vorel
