// PluginModule: the plug-ins that hold libraries a program maps only once a
// feature first needs them (the web view's WebKit, FFmpeg's decoders). Each
// plug-in exports one table whose first member is a uint32_t version, changed
// whenever what crosses changes, so that a plug-in left over from another
// build is refused rather than called. A plug-in is looked for beside the
// executable first (an installed program), then where this build put it (the
// build tree's programs and tests). Once loaded it stays loaded.
// Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorel {

namespace PluginModule {

// Where the plug-in `fileName` is looked for, in order: beside the
// executable, then `buildPath`.
std::vector<std::string> searchPaths(const std::string& fileName, const std::string& buildPath);

// The table `symbol` of the first of `paths` that loads, exports it with
// `version` and passes `complete`, or null. A path that does not exist is
// passed over; one that fails to load or offers no usable table is logged
// (each line starts with `owner`). The plug-in whose table is returned stays
// loaded; the others are closed.
const void* load(const char* owner, const std::vector<std::string>& paths, const char* symbol, uint32_t version,
    const std::function<bool(const void* table)>& complete);

// `paths` as a log line lists them.
std::string describe(const std::vector<std::string>& paths);

// load() for a table type with a `currentVersion`.
template <typename Table>
const Table* loadTable(
    const char* owner, const std::vector<std::string>& paths, const char* symbol, bool (*complete)(const Table&))
{
    return static_cast<const Table*>(load(owner, paths, symbol, Table::currentVersion,
        [complete](const void* table) { return complete(*static_cast<const Table*>(table)); }));
}

} // namespace PluginModule

} // namespace vorel
