// FileServices: the game's files for vorel_native: package mounts, resource
// reads through the resource cache and disk paths of game paths.
// RuntimeServices::fileServices() hands it out.
// REQUIRES: main thread only, inside a script call.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"

#include <cstdint>
#include <string>

namespace vorel {

class FileServices {
public:
    FileServices() = default;
    virtual ~FileServices() = default;
    FileServices(const FileServices&) = delete;
    FileServices& operator=(const FileServices&) = delete;

    // Mounts the package at `path`; whether it was mounted.
    virtual bool loadArchive(const std::string& path) = 0;
    // Reads the file; later "onSuccess" with text (or an ArrayBuffer when
    // `binary` is 1) or "onError" on the listener.
    virtual void readResource(const std::string& url, ObjectRef<CoreObject> listener, uint32_t binary, bool async) = 0;
    // A disk path of the game path (a packaged file is extracted first); empty
    // when there is no such file.
    virtual std::string getDiskPath(const std::string& gamePath) = 0;
};

} // namespace vorel
