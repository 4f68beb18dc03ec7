// Replacing a small file in one step: the new content goes to a temporary file
// beside it, is flushed to the disk and then renamed over the old one, so that
// a crash leaves either the old content or the new, never a mix.
#pragma once

#include "rt2/base/Status.h"

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace vorel {

// Writes `content` to `path` as above; the file gets `permissions` (before the
// umask) from its first byte on, so a secret is never readable by others even
// for a moment. The folder must exist. Any thread; concurrent writers of one
// path must be serialised by their owner.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view content, mode_t permissions);

} // namespace vorel
