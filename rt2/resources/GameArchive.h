// vorel_native.loadArchive: a game mounts one of its own packages (the
// mini-game script's sub-packages) with the package key of the file system.
// Any thread that may mount (the package list locks itself).
#pragma once

#include <string>

namespace vorel {

// Mounts the package at `path`: a relative name is read from the mounted
// packages or the bundle, an absolute path from disk. Scripts name these
// paths, so a relative name must not climb out of its folder and an absolute
// path must lie inside the work directory. False, with nothing mounted, for
// a refused path, a missing file or one that is no (correctly enciphered) zip.
bool loadGameArchive(const std::string& path);

} // namespace vorel
