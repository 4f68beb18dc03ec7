// A packed folder is written stored, not deflated: the zip lives only for the
// run, and storing keeps a launch of a large game quick. Entries are added in
// name order so that two packings of one folder give the same archive.
#include "host/LocalGame.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/resources/ZipArchive.h"

#include <algorithm>
#include <fstream>
#include <vector>
#include <zip.h>

namespace vorel {

namespace {

// Turns a command-line path into a game the host can run. find resolves the path, tells a page
// from a package by the files it holds, and keeps the resolved root. packageFile starts from that
// root: it returns a zip as it is, or lists a folder with filesToPack and copies the files in with
// addFile. Failures come back as false or nullopt, with a message in the caller's error string.
constexpr const char* gameJsonName = "game.json";
constexpr const char* packedFileName = "local-package.zip";

bool isInside(const std::filesystem::path& file, const std::filesystem::path& root)
{
    const auto inside = file.lexically_relative(root);
    return !inside.empty() && *inside.begin() != "..";
}

// The files of `root` to pack, by their names in the archive: regular files,
// and links to regular files inside `root`. Folders reached through links are
// not entered.
std::vector<std::pair<std::string, std::filesystem::path>> filesToPack(const std::filesystem::path& root)
{
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code error;
    auto it = std::filesystem::recursive_directory_iterator(
        root, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const auto& entry = *it;
        std::error_code ignored;
        // Links are tested first because is_regular_file follows them and would accept one that
        // leads outside. A link that is kept gets its own name in the archive and its target's
        // contents.
        if (entry.is_symlink(ignored)) {
            const auto target = std::filesystem::canonical(entry.path(), ignored);
            if (ignored || !isInside(target, root) || !std::filesystem::is_regular_file(target, ignored)) {
                log(LogLevel::Warning, "%s leads outside the game's folder (or to no file): left out",
                    entry.path().c_str());
                continue;
            }
            files.emplace_back(entry.path().lexically_relative(root).generic_string(), target);
            continue;
        }
        if (entry.is_regular_file(ignored))
            files.emplace_back(entry.path().lexically_relative(root).generic_string(), entry.path());
    }
    if (error)
        log(LogLevel::Error, "cannot list %s: %s", root.c_str(), error.message().c_str());
    std::sort(files.begin(), files.end());
    return files;
}

bool addFile(zipFile zip, const std::string& name, const std::filesystem::path& file, std::string& error)
{
    std::ifstream stream(file, std::ios::binary);
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(file, sizeError);
    if (!stream || sizeError) {
        error = "cannot read " + file.string();
        return false;
    }
    zip_fileinfo info {};
    // Sizes from 4294967295 bytes up do not fit the classic 32-bit zip fields, so such an entry
    // has to be opened as zip64.
    const int zip64 = size >= 0xffffffffu ? 1 : 0;
    // Method 0 stores the data. The zeroed info takes no time from the file or the clock, which
    // would make two packings differ.
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, zip64) != ZIP_OK) {
        error = "cannot add " + name + " to the package";
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    while (ok && stream) {
        stream.read(buffer.data(), std::streamsize(buffer.size()));
        const auto read = stream.gcount();
        // The last read hits the end of the file yet still delivers bytes, so gcount decides what
        // is written: 70000 bytes arrive as 65536, then 4464. A file of exactly 65536 bytes ends
        // with a read of 0.
        if (read > 0 && zipWriteInFileInZip(zip, buffer.data(), unsigned(read)) != ZIP_OK)
            ok = false;
    }
    if (!stream.eof())
        ok = false;
    // The close stands first in the condition so that the entry is closed even after a failed
    // copy.
    if (zipCloseFileInZip(zip) != ZIP_OK || !ok) {
        error = "cannot pack " + file.string();
        return false;
    }
    return true;
}

} // namespace

bool LocalGame::isLocalPath(const std::string& entry)
{
    VOREL_ASSERT_MAIN_THREAD();
    return entry.rfind("http://", 0) != 0 && entry.rfind("https://", 0) != 0;
}

std::optional<LocalGame> LocalGame::find(const std::string& path, const std::string& entryPage, std::string& error)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::error_code fault;
    // The root must be absolute and free of links here, because isInside later compares link
    // targets with it as text.
    const auto root = std::filesystem::canonical(path, fault);
    if (fault) {
        error = "--entry " + path + ": no such folder or file";
        return std::nullopt;
    }
    if (std::filesystem::is_directory(root, fault)) {
        // Checked before the entry page, so a folder that holds both is a package.
        if (std::filesystem::is_regular_file(root / gameJsonName, fault))
            return LocalGame(Kind::Package, root, true);
        if (std::filesystem::is_regular_file(root / entryPage, fault))
            return LocalGame(Kind::Page, root, true);
        error = "--entry " + path + ": the folder holds neither " + entryPage + " nor " + gameJsonName;
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(root, fault) || root.extension() != ".zip") {
        error = "--entry " + path + ": not a folder or a .zip file";
        return std::nullopt;
    }
    ZipArchive archive;
    if (!archive.openFile(root.string())) {
        error = "--entry " + path + ": not a readable zip archive";
        return std::nullopt;
    }
    if (!archive.contains(gameJsonName)) {
        error = "--entry " + path + ": the zip holds no " + gameJsonName;
        return std::nullopt;
    }
    return LocalGame(Kind::Package, root, false);
}

std::optional<std::filesystem::path> LocalGame::packageFile(
    const std::filesystem::path& scratchFolder, std::string& error) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_isFolder)
        return m_root;
    const auto packed = scratchFolder / packedFileName;
    // Packing goes to a name beside the final one, so the rename stays within one folder and an
    // earlier package survives a failed run.
    auto partial = packed;
    partial += ".part";
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        error = "cannot write " + partial.string();
        return std::nullopt;
    }
    bool ok = true;
    for (const auto& [name, file] : filesToPack(m_root)) {
        if (!addFile(zip, name, file, error)) {
            ok = false;
            break;
        }
    }
    // zipClose runs even after a failed addFile, to release the file; testing ok second keeps
    // addFile's message from being overwritten.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        error = "cannot write " + partial.string();
        ok = false;
    }
    std::error_code fault;
    if (ok)
        std::filesystem::rename(partial, packed, fault);
    if (!ok || fault) {
        // The rename's message has to be built before the remove below, which reuses fault.
        if (ok)
            error = "cannot write " + packed.string() + ": " + fault.message();
        std::filesystem::remove(partial, fault);
        return std::nullopt;
    }
    return packed;
}

} // namespace vorel
