// The seventeen local operations of the fs object, one FsTask each. A path
// that crosses a symbolic link in the data folder fails with 6. The texts
// and bytes a script passes are copied into the task when it is made; run()
// resolves the game paths (VirtualPath.h) and sets the result code; the tasks
// with a result (readDir, readFile, saveFile, statFile, getSavedFileList)
// answer it in their own finish().
// Threads: as FsTask.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/resources/FsTask.h"

#include <string>

namespace vorel {

// Succeeds when the path is a file or a directory; else 1.
class FsAccessTask final : public FsTask {
public:
    FsAccessTask(CoreObject& callback, std::string path);
    void run() override;

private:
    std::string m_path;
};

// Appends to an existing file: a directory 5, a missing file 1, a failed write 6.
class FsAppendTask final : public FsTask {
public:
    FsAppendTask(CoreObject& callback, std::string path, DataBuffer bytes);
    void run() override;

private:
    std::string m_path;
    DataBuffer m_bytes;
};

// Creates or replaces a user, cache or temporary file: 6 for any other kind
// (a package path too) or when the write fails.
class FsWriteTask final : public FsTask {
public:
    FsWriteTask(CoreObject& callback, std::string path, DataBuffer bytes);
    void run() override;

private:
    std::string m_path;
    DataBuffer m_bytes;
};

// Reads a whole file: encoding 1 answers an ArrayBuffer, any other the text
// up to its first NUL (null for an empty file). Not a file: 1.
class FsReadTask final : public FsTask {
public:
    FsReadTask(CoreObject& callback, std::string path, int32_t encoding);
    void run() override;
    void finish() override;

private:
    std::string m_path;
    int32_t m_encoding;
    DataBuffer m_data;
};

// Renames anything into a user path: a missing source 1, else 6 on failure.
class FsRenameTask final : public FsTask {
public:
    FsRenameTask(CoreObject& callback, std::string oldPath, std::string newPath);
    void run() override;

private:
    std::string m_oldPath;
    std::string m_newPath;
};

// Moves a temporary file to a user path, or into the cache root under its own
// name; answers the saved path.
class FsSaveTask final : public FsTask {
public:
    FsSaveTask(CoreObject& callback, std::string tempFilePath, std::string filePath);
    void run() override;
    void finish() override;

private:
    std::string m_tempFilePath;
    std::string m_filePath;
    std::string m_savedPath;
};

// The stat record of a path as JSON, or (recursive, user paths) the names and
// records of a directory's entries followed by "/" and its own record.
class FsStatTask final : public FsTask {
public:
    FsStatTask(CoreObject& callback, std::string path, bool recursive);
    void run() override;
    void finish() override;

private:
    std::string m_path;
    bool m_recursive;
    bool m_isList { false };
    std::string m_result;
};

// Removes a user, cache or temporary file, or a link there (the link itself):
// missing 1, a directory 8, else 6.
class FsUnlinkTask final : public FsTask {
public:
    FsUnlinkTask(CoreObject& callback, std::string path);
    void run() override;

private:
    std::string m_path;
};

// Makes a user directory (with its parents when recursive).
class FsMkdirTask final : public FsTask {
public:
    FsMkdirTask(CoreObject& callback, std::string path, bool recursive);
    void run() override;

private:
    std::string m_path;
    bool m_recursive;
};

// Removes a user directory (with its content when recursive), or a link
// there (the link itself, never what it points at).
class FsRmdirTask final : public FsTask {
public:
    FsRmdirTask(CoreObject& callback, std::string path, bool recursive);
    void run() override;

private:
    std::string m_path;
    bool m_recursive;
};

// The entry names of a user directory as a JSON array.
class FsReadDirTask final : public FsTask {
public:
    FsReadDirTask(CoreObject& callback, std::string path);
    void run() override;
    void finish() override;

private:
    std::string m_path;
    std::string m_result;
};

// The saved files (the cache root) as a JSON array of
// {"filePath","size","createTime"}; "onError"(0) when it cannot be listed.
class FsSavedFileListTask final : public FsTask {
public:
    explicit FsSavedFileListTask(CoreObject& callback);
    void run() override;
    void finish() override;

private:
    std::string m_result;
};

// Removes a saved file (a cache path) or a link there; anything else 2.
class FsRemoveSavedFileTask final : public FsTask {
public:
    FsRemoveSavedFileTask(CoreObject& callback, std::string path);
    void run() override;

private:
    std::string m_path;
};

// Copies a file (a package entry too) to a user path.
class FsCopyTask final : public FsTask {
public:
    FsCopyTask(CoreObject& callback, std::string srcPath, std::string destPath);
    void run() override;

private:
    std::string m_srcPath;
    std::string m_destPath;
};

// Extracts a zip file into an existing user directory (ZipExtraction.h);
// entries that could leave it are skipped. 6 when the file is no readable
// archive or the unzip passes its bounds.
class FsUnzipTask final : public FsTask {
public:
    FsUnzipTask(CoreObject& callback, std::string zipFilePath, std::string targetPath);
    void run() override;

private:
    std::string m_zipFilePath;
    std::string m_targetPath;
};

} // namespace vorel
