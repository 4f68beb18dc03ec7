// Each run() follows the order of checks the scripts rely on for their error
// codes: the first failing test decides the code. Every file call takes a
// path resolveVirtualPath() kept under its root and opens it beneath that root
// (ResolvedDisk.h). Links in the data folder are not followed: a path with a
// link on its way, or that names one, fails with 6 before any other test,
// except that unlink and rmdir remove a link itself.
#include "rt2/resources/FsTasks.h"

#include "rt2/base/Log.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/resources/FileSystemRoots.h"
#include "rt2/resources/ResolvedDisk.h"
#include "rt2/resources/ResolvedFile.h"
#include "rt2/resources/SafePath.h"
#include "rt2/resources/VirtualPath.h"
#include "rt2/resources/ZipArchive.h"
#include "rt2/resources/ZipExtraction.h"

#include <cstring>
#include <dirent.h>
#include <memory>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

namespace {

// The writer adds the quotes and the escapes: a"b is appended as "a\"b". Each call makes its own
// writer because one writer produces one JSON value; the commas and brackets between the strings
// come from the callers, which build their arrays and objects by hand.
void appendJsonString(std::string& out, std::string_view text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), rapidjson::SizeType(text.size()));
    out.append(buffer.GetString(), buffer.GetSize());
}

// readdir also returns the folder itself and its parent, which would otherwise show up in the
// listings. The whole name is compared, so a file called ".hidden" is still listed.
bool isDotEntry(const char* name)
{
    return !strcmp(name, ".") || !strcmp(name, "..");
}

// The kinds a script may write to and unlink from. Tasks with a stricter rule for their target,
// such as rename, mkdir and copy, compare with PathKind::User instead.
bool isUserFileKind(PathKind kind)
{
    return kind == PathKind::User || kind == PathKind::Cache || kind == PathKind::Temp;
}

// Unlike FsTask::finish(), which turns Ok into "onSuccess", this sends whatever code it gets
// through "onError", 0 included.
void callWithCode(CoreObject* callback, FsError code)
{
    ScriptValue value = ScriptValue::number(double(code));
    callJSMethodById(ScriptValueType::Undefined, callback, ScriptPropertyNameId::OnError, 1, &value);
}

// The value only borrows `text`, so the text must stay alive and unchanged until the call returns.
// The callers pass fields of their task, which submit() keeps until finish() is done.
void callWithText(CoreObject* callback, std::string_view text)
{
    ScriptValue value;
    value.setBorrowedString(text);
    callJSMethodById(ScriptValueType::Undefined, callback, ScriptPropertyNameId::OnSuccess, 1, &value);
}

} // namespace

FsAccessTask::FsAccessTask(CoreObject& callback, std::string path)
    : FsTask(callback)
    , m_path(std::move(path))
{
}

// Tests existence only: a file or directory of whatever kind passes, and nothing is said about
// whether it can be written.
void FsAccessTask::run()
{
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    if (crossesLink(resolved))
        setCode(FsError::PermissionDenied);
    else if (!isResolvedFile(resolved) && !isResolvedDirectory(resolved))
        setCode(FsError::NoSuchFileOrDirectory);
}

// The bytes move into the task, so they live as long as run() needs them, also when it runs later
// on a worker.
FsAppendTask::FsAppendTask(CoreObject& callback, std::string path, DataBuffer bytes)
    : FsTask(callback)
    , m_path(std::move(path))
    , m_bytes(std::move(bytes))
{
}

// Appending does not create files: a directory ends with 5 and a missing target with 1 before a
// write is tried.
void FsAppendTask::run()
{
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    if (crossesLink(resolved))
        setCode(FsError::PermissionDenied);
    else if (isResolvedDirectory(resolved))
        setCode(FsError::IllegalOperationOnDirectory);
    else if (!isResolvedFile(resolved))
        setCode(FsError::NoSuchFileOrDirectory);
    // A package entry is a file but has no disk file to append to: the
    // append mode would create one below the package root.
    else if (resolved.kind == PathKind::Package || !appendResolvedFile(resolved, m_bytes.getBytes(), m_bytes.getSize()))
        setCode(FsError::PermissionDenied);
}

FsWriteTask::FsWriteTask(CoreObject& callback, std::string path, DataBuffer bytes)
    : FsTask(callback)
    , m_path(std::move(path))
    , m_bytes(std::move(bytes))
{
}

void FsWriteTask::run()
{
    // Only the game's own folders take writes. A package path is refused as
    // append refuses it: a file written below the package root would never be
    // read back, since reads of package paths come from the packages.
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    // The chain stops at the first true test, so nothing is written for a wrong kind or a path
    // with a link. All three failures give 6; the script cannot tell a refused folder from a
    // failed write.
    if (!isUserFileKind(resolved.kind) || crossesLink(resolved)
        || !writeResolvedFile(resolved, m_bytes.getBytes(), m_bytes.getSize()))
        setCode(FsError::PermissionDenied);
}

FsReadTask::FsReadTask(CoreObject& callback, std::string path, int32_t encoding)
    : FsTask(callback)
    , m_path(std::move(path))
    , m_encoding(encoding)
{
}

// Encoding 1 asks for raw bytes, every other value for text. This may run on a worker, so it only
// stores the data; the script value is made in finish(), on the main thread.
void FsReadTask::run()
{
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    if (crossesLink(resolved)) {
        setCode(FsError::PermissionDenied);
        return;
    }
    if (!isResolvedFile(resolved)) {
        setCode(FsError::NoSuchFileOrDirectory);
        return;
    }
    m_data = readResolvedFile(resolved, m_encoding == 1);
}

void FsReadTask::finish()
{
    if (code() != FsError::Ok) {
        FsTask::finish();
        return;
    }
    ScriptValue value;
    if (m_encoding == 1) {
        value.setTypedArray(ScriptValueType::ArrayBuffer, m_data.getBytes(), m_data.getSize(), false);
    } else if (m_data.isNull()) {
        // Without a buffer there is nothing to measure; this branch keeps a null pointer away from
        // strnlen below.
        value.setString(nullptr, false);
    } else {
        const char* text = reinterpret_cast<const char*>(m_data.getBytes());
        // The text ends at its first NUL, or at the buffer's size when it has none: the five bytes
        // a, b, NUL, c, d give a string of length 2.
        value.setString(text, strnlen(text, m_data.getSize()), false);
    }
    callJSMethodById(ScriptValueType::Undefined, callback(), ScriptPropertyNameId::OnSuccess, 1, &value);
}

FsRenameTask::FsRenameTask(CoreObject& callback, std::string oldPath, std::string newPath)
    : FsTask(callback)
    , m_oldPath(std::move(oldPath))
    , m_newPath(std::move(newPath))
{
}

// The kind of the source is not tested here, but the target must lie in the user folder. A missing
// source is reported before a bad target: renaming to a cache path gives 1 when the source is
// missing and 6 when it exists.
void FsRenameTask::run()
{
    const ResolvedPath from = resolveVirtualPath(m_oldPath);
    const ResolvedPath to = resolveVirtualPath(m_newPath);
    if (crossesLink(from) || crossesLink(to))
        setCode(FsError::PermissionDenied);
    else if (!isResolvedFile(from) && !isResolvedDirectory(from))
        setCode(FsError::NoSuchFileOrDirectory);
    else if (to.kind != PathKind::User || !renameResolved(from, to))
        setCode(FsError::PermissionDenied);
}

FsSaveTask::FsSaveTask(CoreObject& callback, std::string tempFilePath, std::string filePath)
    : FsTask(callback)
    , m_tempFilePath(std::move(tempFilePath))
    , m_filePath(std::move(filePath))
{
}

// A target in the user folder is used as given. An empty target, or one in the cache folder, sends
// the file to the cache root under its temporary name, and the name in m_filePath is then not
// used. The path the script gets back is m_savedPath.
void FsSaveTask::run()
{
    const ResolvedPath temp = resolveVirtualPath(m_tempFilePath);
    const ResolvedPath target = resolveVirtualPath(m_filePath);
    // An empty m_filePath means that the script chose no target, so its resolved form is not
    // tested for links.
    if (crossesLink(temp) || (!m_filePath.empty() && crossesLink(target))) {
        setCode(FsError::PermissionDenied);
        return;
    }
    // Existence is tested before the kind: a missing file gives 2 wherever it was said to be,
    // while an existing file outside the temporary folder gives 6.
    if (!isResolvedFile(temp)) {
        setCode(FsError::FileNotExist);
        return;
    }
    if (temp.kind != PathKind::Temp) {
        setCode(FsError::PermissionDenied);
        return;
    }
    if (!m_filePath.empty() && target.kind == PathKind::User) {
        if (!renameResolved(temp, target))
            setCode(FsError::PermissionDenied);
        else
            m_savedPath = m_filePath;
        return;
    }
    if (!m_filePath.empty() && target.kind != PathKind::Cache) {
        setCode(FsError::PermissionDenied);
        return;
    }
    // Into the cache root under the temporary file's own name.
    const FileSystemRoots& roots = fileSystemRoots();
    // Cuts the temp root off the disk path, which is safe because the kind was tested above. With
    // the root "/w/tmp/" (7 characters), "/w/tmp/a.png" leaves "a.png", and the new disk path is
    // "/w/cache/a.png".
    const std::string name = temp.diskPath.substr(roots.temp.size());
    m_savedPath = std::string(cacheVirtualPrefix) + name;
    const ResolvedPath saved { PathKind::Cache, m_savedPath, roots.cache + name, roots.cache };
    if (crossesLink(saved) || !renameResolved(temp, saved))
        setCode(FsError::NoSuchFileOrDirectory);
    // This runs after a failed rename too, so a save into the cache that fails does not keep the
    // temporary file for a second try.
    removeResolvedEntry(temp);
}

void FsSaveTask::finish()
{
    // m_savedPath is filled before the rename into the cache is tried, so it can hold a path even
    // after a failure. The code, not the text, decides which answer is sent.
    if (code() != FsError::Ok)
        FsTask::finish();
    else
        callWithText(callback(), m_savedPath);
}

FsStatTask::FsStatTask(CoreObject& callback, std::string path, bool recursive)
    : FsTask(callback)
    , m_path(std::move(path))
    , m_recursive(recursive)
{
}

// Produces one JSON record, or a list when m_recursive is set and the path is in the user folder;
// for other kinds the flag has no effect. The list covers the direct entries only and does not
// descend into subfolders.
void FsStatTask::run()
{
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    if (crossesLink(resolved)) {
        setCode(FsError::PermissionDenied);
        return;
    }
    if (!m_recursive || resolved.kind != PathKind::User) {
        const std::optional<FsStat> record = statResolved(resolved);
        if (!record)
            setCode(FsError::NoSuchFileOrDirectory);
        else
            m_result = fsStatToJson(*record);
        return;
    }
    DirectoryHandle directory = openResolvedDirectory(resolved);
    if (!directory) {
        setCode(FsError::NoSuchFileOrDirectory);
        return;
    }
    m_isList = true;
    m_result = "[";
    while (const dirent* entry = readdir(directory.get())) {
        if (isDotEntry(entry->d_name))
            continue;
        // Each entry is resolved again from its virtual path, so it passes through the same checks
        // as a path from the script. An entry without a record, such as a link or a file deleted
        // since readdir returned it, is skipped before its name is written; names and records thus
        // stay in pairs.
        const std::optional<FsStat> record = statResolved(resolveVirtualPath(m_path + "/" + entry->d_name));
        if (!record)
            continue;
        appendJsonString(m_result, entry->d_name);
        m_result += ',';
        m_result += fsStatToJson(*record);
        m_result += ',';
    }
    // The folder itself closes the list under the name "/". As this element is always written, the
    // comma after each record above is never left dangling: a folder holding only a.txt gives
    // ["a.txt",{...},"/",{...}].
    m_result += "\"/\"";
    if (const std::optional<FsStat> own = statResolved(resolved)) {
        m_result += ',';
        m_result += fsStatToJson(*own);
    }
    m_result += ']';
}

void FsStatTask::finish()
{
    if (code() != FsError::Ok) {
        FsTask::finish();
        return;
    }
    ScriptValue arguments[2];
    arguments[0].setBorrowedString(m_result);
    // Tells the script which shape the text has: true for the list, false for a single record,
    // also when a recursive stat was asked for outside the user folder.
    arguments[1].setBoolean(m_isList);
    callJSMethodById(ScriptValueType::Undefined, callback(), ScriptPropertyNameId::OnSuccess, 2, arguments);
}

FsUnlinkTask::FsUnlinkTask(CoreObject& callback, std::string path)
    : FsTask(callback)
    , m_path(std::move(path))
{
}

// Uses probeDisk instead of crossesLink because the two link cases part here: a link on the way is
// refused, a link named by the path is removed. Other kinds count as Missing and fall through to
// the later tests, where a package file ends with 6, a directory with 8 and an unknown name with
// 1.
void FsUnlinkTask::run()
{
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    const DiskEntry entry = isUserFileKind(resolved.kind) ? probeDisk(resolved) : DiskEntry::Missing;
    if (entry == DiskEntry::Crossing)
        setCode(FsError::PermissionDenied);
    else if (entry == DiskEntry::Link) {
        // The link itself goes; what it points at stays.
        if (!removeResolvedEntry(resolved))
            setCode(FsError::PermissionDenied);
    } else if (!isResolvedFile(resolved))
        setCode(isResolvedDirectory(resolved) ? FsError::OperationNotPermitted : FsError::NoSuchFileOrDirectory);
    else if (!isUserFileKind(resolved.kind) || !removeResolvedEntry(resolved))
        setCode(FsError::PermissionDenied);
}

FsMkdirTask::FsMkdirTask(CoreObject& callback, std::string path, bool recursive)
    : FsTask(callback)
    , m_path(std::move(path))
    , m_recursive(recursive)
{
}

void FsMkdirTask::run()
{
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    // The parent keeps the kind and root of the new folder, so its test stays beneath the same
    // root. Its virtual path is left empty.
    const ResolvedPath parent { resolved.kind, {}, getParentPath(resolved.diskPath), resolved.root };
    // Without m_recursive a missing parent gives 1 here; with it, the parent is not tested and is
    // left to makeResolvedDirectory. The test for an existing file or folder comes before the
    // creation so that it gets its own code, 7, rather than 6.
    if (resolved.kind != PathKind::User || crossesLink(resolved))
        setCode(FsError::PermissionDenied);
    else if (!m_recursive && !isResolvedDirectory(parent))
        setCode(FsError::NoSuchFileOrDirectory);
    else if (isResolvedFile(resolved) || isResolvedDirectory(resolved))
        setCode(FsError::AlreadyExists);
    else if (!makeResolvedDirectory(resolved))
        setCode(FsError::PermissionDenied);
}

FsRmdirTask::FsRmdirTask(CoreObject& callback, std::string path, bool recursive)
    : FsTask(callback)
    , m_path(std::move(path))
    , m_recursive(recursive)
{
}

// Only user paths are probed for links. A folder of another kind passes as Missing, is then found
// by isResolvedDirectory and ends with 6, while a name that is no directory gives 1.
void FsRmdirTask::run()
{
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    const DiskEntry entry = resolved.kind == PathKind::User ? probeDisk(resolved) : DiskEntry::Missing;
    if (entry == DiskEntry::Crossing)
        setCode(FsError::PermissionDenied);
    else if (entry == DiskEntry::Link) {
        // A link to a folder is removed as a link, never emptied.
        if (!removeResolvedEntry(resolved))
            setCode(FsError::PermissionDenied);
    } else if (!isResolvedDirectory(resolved))
        setCode(FsError::NoSuchFileOrDirectory);
    else if (resolved.kind != PathKind::User)
        setCode(FsError::PermissionDenied);
    else if (!removePath(resolved, m_recursive))
        setCode(FsError::DirectoryNotEmpty);
}

FsReadDirTask::FsReadDirTask(CoreObject& callback, std::string path)
    : FsTask(callback)
    , m_path(std::move(path))
{
}

// The type is tested before the kind: a file in the cache folder gives 3, a folder there gives 6.
// Only folders below the user root are listed.
void FsReadDirTask::run()
{
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    if (crossesLink(resolved)) {
        setCode(FsError::PermissionDenied);
        return;
    }
    if (!isResolvedDirectory(resolved)) {
        setCode(isResolvedFile(resolved) ? FsError::NotDirectory : FsError::NoSuchFileOrDirectory);
        return;
    }
    if (resolved.kind != PathKind::User) {
        setCode(FsError::PermissionDenied);
        return;
    }
    DirectoryHandle directory = openResolvedDirectory(resolved);
    if (!directory)
        return;
    // The result is an array of bare names in the order readdir returns them, which is not sorted;
    // an empty folder gives "[]".
    m_result = "[";
    bool first = true;
    while (const dirent* entry = readdir(directory.get())) {
        if (isDotEntry(entry->d_name))
            continue;
        if (!first)
            m_result += ',';
        first = false;
        appendJsonString(m_result, entry->d_name);
    }
    m_result += ']';
}

void FsReadDirTask::finish()
{
    if (code() != FsError::Ok)
        FsTask::finish();
    else
        callWithText(callback(), m_result);
}

FsSavedFileListTask::FsSavedFileListTask(CoreObject& callback)
    : FsTask(callback)
{
}

// Lists the direct entries of the cache root as objects with path, size and time. The paths carry
// the virtual prefix, so the script can pass them back to the other tasks.
void FsSavedFileListTask::run()
{
    const std::string& root = fileSystemRoots().cache;
    // The root is empty until initFileSystemRoots() has run with a work directory. Returning here
    // leaves m_result empty, which finish() tells apart from the "[]" of an empty folder.
    if (root.empty())
        return;
    DirectoryHandle directory(opendir(root.c_str()));
    if (!directory)
        return;
    m_result = "[";
    bool first = true;
    while (const dirent* entry = readdir(directory.get())) {
        if (isDotEntry(entry->d_name))
            continue;
        // A link has no record (it is not followed) and is left out.
        const std::string virtualPath = std::string(cacheVirtualPrefix) + entry->d_name;
        const std::optional<FsStat> record = statResolved(resolveVirtualPath(virtualPath));
        if (!record)
            continue;
        if (!first)
            m_result += ',';
        // Cleared only once an entry has a record, so a skipped first entry does not put a comma
        // in front of the next one.
        first = false;
        m_result += "{\"filePath\":";
        appendJsonString(m_result, virtualPath);
        m_result += ",\"size\":" + std::to_string(record->size);
        m_result += ",\"createTime\":" + std::to_string(record->lastAccessedTime) + "}";
    }
    m_result += ']';
}

void FsSavedFileListTask::finish()
{
    // Only the early returns of run() leave the text empty. That case is answered through
    // "onError" with code 0, not through "onSuccess".
    if (m_result.empty())
        callWithCode(callback(), FsError::Ok);
    else
        callWithText(callback(), m_result);
}

FsRemoveSavedFileTask::FsRemoveSavedFileTask(CoreObject& callback, std::string path)
    : FsTask(callback)
    , m_path(std::move(path))
{
}

// Accepts only cache paths; other kinds count as Missing. A missing name, a directory and a failed
// removal all end with 2, and only a link on the way gives 6. A link named by the path is removed
// itself.
void FsRemoveSavedFileTask::run()
{
    const ResolvedPath resolved = resolveVirtualPath(m_path);
    const DiskEntry entry = resolved.kind == PathKind::Cache ? probeDisk(resolved) : DiskEntry::Missing;
    if (entry == DiskEntry::Crossing)
        setCode(FsError::PermissionDenied);
    else if ((entry != DiskEntry::File && entry != DiskEntry::Link) || !removeResolvedEntry(resolved))
        setCode(FsError::FileNotExist);
}

FsCopyTask::FsCopyTask(CoreObject& callback, std::string srcPath, std::string destPath)
    : FsTask(callback)
    , m_srcPath(std::move(srcPath))
    , m_destPath(std::move(destPath))
{
}

// The source may be of any kind that isResolvedFile accepts, but the copy must go to the user
// folder. With several faults the first test decides: a missing source gives 1 even when the
// target is also refused.
void FsCopyTask::run()
{
    const ResolvedPath source = resolveVirtualPath(m_srcPath);
    const ResolvedPath target = resolveVirtualPath(m_destPath);
    if (crossesLink(source) || crossesLink(target)) {
        setCode(FsError::PermissionDenied);
        return;
    }
    if (!isResolvedFile(source)) {
        setCode(FsError::NoSuchFileOrDirectory);
        return;
    }
    if (target.kind != PathKind::User) {
        setCode(FsError::PermissionDenied);
        return;
    }
    // The target folder is not created here; it has to exist, or the copy ends with 1 before the
    // source is read.
    if (!isResolvedDirectory(resolveVirtualPath(getParentPath(m_destPath)))) {
        setCode(FsError::NoSuchFileOrDirectory);
        return;
    }
    // The whole file is held in memory between the read and the write, so a copy needs as much
    // memory as the file is large.
    const DataBuffer bytes = readResolvedFile(source, true);
    if (!writeResolvedFile(target, bytes.getBytes(), bytes.getSize()))
        setCode(FsError::PermissionDenied);
}

FsUnzipTask::FsUnzipTask(CoreObject& callback, std::string zipFilePath, std::string targetPath)
    : FsTask(callback)
    , m_zipFilePath(std::move(zipFilePath))
    , m_targetPath(std::move(targetPath))
{
}

// Checks the archive first, then the target, and opens the zip only when both have passed. The
// target folder must already exist.
void FsUnzipTask::run()
{
    const ResolvedPath zip = resolveVirtualPath(m_zipFilePath);
    if (crossesLink(zip)) {
        setCode(FsError::PermissionDenied);
        return;
    }
    if (!isResolvedFile(zip)) {
        setCode(FsError::NoSuchFileOrDirectory);
        return;
    }
    // Adds the '/' before the path is resolved, so "a/b" and "a/b/" are handled alike. An empty
    // target becomes "/" and goes through the same tests as the others.
    if (m_targetPath.empty() || m_targetPath.back() != '/')
        m_targetPath += '/';
    const ResolvedPath target = resolveVirtualPath(m_targetPath);
    if (target.kind != PathKind::User || crossesLink(target)) {
        setCode(FsError::PermissionDenied);
        return;
    }
    if (!isResolvedDirectory(target)) {
        setCode(FsError::NoSuchFileOrDirectory);
        return;
    }
    ZipArchive archive;
    // The archive is read whole into memory and opened there, so a zip that is itself a package
    // entry needs no disk file of its own.
    if (!archive.openMemory(readResolvedFile(zip, true))) {
        log(LogLevel::Error, "unzip: %s is no readable zip archive", escapedName(m_zipFilePath).c_str());
        setCode(FsError::PermissionDenied);
        return;
    }
    // Every extraction failure, a passed limit included, reaches the script as 6. The status
    // itself is not logged here.
    if (!extractArchive(archive, target, UnzipLimits::fromOptions()).ok())
        setCode(FsError::PermissionDenied);
}

} // namespace vorel
