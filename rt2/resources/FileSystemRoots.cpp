// The roots are plain process-wide strings: they change only while no file task
// can be running (a context start), so readers on workers need no lock.
#include "rt2/resources/FileSystemRoots.h"

#include "rt2/base/Log.h"
#include "rt2/resources/FileUtils.h"

namespace vorel {

namespace {

FileSystemRoots& roots()
{
    static FileSystemRoots* instance = new FileSystemRoots; // workers may read at exit
    return *instance;
}

} // namespace

void initFileSystemRoots()
{
    FileUtils& files = FileUtils::getInstance();
    const std::string& work = files.getWorkDirectory();
    FileSystemRoots& r = roots();
    // Without a work directory the roots would be relative to wherever the
    // process runs; they stay empty instead, and every game path is refused.
    if (work.empty()) {
        log(LogLevel::Error, "initFileSystemRoots: no work directory");
        r = {};
        return;
    }
    r.user = work + "user/";
    r.cache = work + "cache/";
    r.temp = work + "tmp/";
    r.package = work + "package/";
    r.subpackage = work + "subpacks/";
    for (const std::string* root : { &r.user, &r.cache, &r.temp, &r.package, &r.subpackage }) {
        if (!files.createDirectory(*root))
            log(LogLevel::Error, "mkdir [%s] failed", root->c_str());
    }
}

const FileSystemRoots& fileSystemRoots()
{
    return roots();
}

} // namespace vorel
