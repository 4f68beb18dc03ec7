/*
 * Checks a package path against the game's folders and passes it to FileUtils for mounting only
 * when it is accepted; a refusal is logged and answers false.
 */
#include "rt2/resources/GameArchive.h"

#include "rt2/base/Log.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/SafePath.h"

#include <string_view>

namespace vorel {

namespace {

bool isGameArchivePath(const std::string& path)
{
    if (!isAbsolutePath(path))
        return isContainedRelativePath(path);
    const std::string& workDirectory = FileUtils::getInstance().getWorkDirectory();
    // A work directory of "/" (set from an empty path) would admit the whole disk.
    if (workDirectory.size() < 2 || path.compare(0, workDirectory.size(), workDirectory))
        return false;
    // With a work directory of "/g/", "/g/sub/a.zip" is checked as "sub/a.zip", so a path that
    // matches the prefix and then climbs out is still refused.
    return isContainedRelativePath(std::string_view(path).substr(workDirectory.size()));
}

} // namespace

bool loadGameArchive(const std::string& path)
{
    if (!isGameArchivePath(path)) {
        log(LogLevel::Error, "loadArchive: refused path outside the game folders: %s", path.c_str());
        return false;
    }
    return FileUtils::getInstance().mountPackage(path);
}

} // namespace vorel
