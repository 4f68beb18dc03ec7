/*
 * Builds one file name from a counter and the clock, then puts it behind two prefixes, so the disk
 * path and the script path end alike.
 */
#include "rt2/graphics/TempFilePath.h"

#include "rt2/base/TimeOfDay.h"
#include "rt2/resources/FileUtils.h"

#include <atomic>
#include <cstdio>

namespace vorel {

namespace {

std::atomic<int32_t> tempFileCounter { 0 };

} // namespace

TempFilePath makeTempFilePath(std::string_view extension)
{
    const TimeOfDay now = currentTimeOfDay();
    char name[64];
    snprintf(name, sizeof name, "tmp_%d%ld%ld", int(++tempFileCounter), long(now.seconds), long(now.microseconds));
    std::string file = std::string(name) + std::string(extension);
    std::string root = FileUtils::getInstance().getWorkDirectory();
    // An empty root stays empty and gives the relative "tmp/..."; "/data" becomes "/data/".
    if (!root.empty() && root.back() != '/')
        root += '/';
    return { root + "tmp/" + file, "user://tmp/" + file };
}

} // namespace vorel
