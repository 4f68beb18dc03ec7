// The fs object's unzip: the entries of an archive written beneath a user
// directory, one piece at a time, within bounds on the bytes and the entries
// one unzip may write, so that a small hostile archive cannot fill the disk.
// Any thread (a private archive per call).
#pragma once

#include "rt2/base/Status.h"
#include "rt2/resources/VirtualPath.h"
#include "rt2/resources/ZipArchive.h"

#include <cstdint>

namespace vorel {

struct UnzipLimits {
    // The runtime options "maxUnzipBytes" and "maxUnzipEntries"; a value that
    // is no positive number leaves the default.
    static constexpr uint64_t defaultMaxBytes = uint64_t(1) << 30;
    static constexpr uint64_t defaultMaxEntries = 65536;
    static UnzipLimits fromOptions();

    uint64_t maxBytes { defaultMaxBytes }; // uncompressed bytes written by one unzip
    uint64_t maxEntries { defaultMaxEntries }; // file entries of one archive
};

// Writes every entry of `archive` (ZipArchive::entries(), in order, so a later
// entry of the same name replaces an earlier one) to `target` (a directory,
// its disk path ending in '/') + the entry name, creating folders as needed.
// Each entry is written beside its place and renamed over it once whole. An
// entry that cannot be written (damaged data, a link or a file in the way, a
// name the disk refuses) is skipped with a logged reason. More entries than
// maxEntries fails before anything is written; writing more than maxBytes
// stops the unzip, removes every file and folder it made, and fails with
// ResourceExhausted (logged).
Status extractArchive(ZipArchive& archive, const ResolvedPath& target, const UnzipLimits& limits);

} // namespace vorel
