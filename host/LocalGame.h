// LocalGame: a game on the user's own disk, named on the command line with
// --entry PATH instead of a URL. A folder with the entry page is a web-page
// game: the host serves it over loopback HTTP exactly as it serves the bundled
// game (runtime mode 0). A folder or a .zip with "game.json" at its top is a
// mini-game package (runtime mode 1): the runtime mounts a zip, so a folder is
// packed into one first. Either way the path is the root: nothing outside it
// reaches the game (links that lead out are left out of a packed folder, and
// the server refuses them).
// REQUIRES: main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorel {

class LocalGame {
public:
    enum class Kind { Page, Package };

    // Whether `entry` names a local path rather than an http(s) URL.
    static bool isLocalPath(const std::string& entry);
    // The game at `path`, whose entry page (for a folder without "game.json")
    // is `entryPage`; nullopt with `error` set to a message for the user when
    // the path does not exist, is neither a folder nor a .zip, or holds
    // neither the entry page nor "game.json". Reads only; writes nothing.
    static std::optional<LocalGame> find(const std::string& path, const std::string& entryPage, std::string& error);

    Kind kind() const { return m_kind; }
    // The folder or the zip file, as an absolute path without links.
    const std::filesystem::path& root() const { return m_root; }
    bool isFolder() const { return m_isFolder; }

    // REQUIRES: kind() is Package. The zip the runtime mounts: the .zip itself,
    // or the folder packed (entries stored, not compressed) into a file of
    // `scratchFolder` that replaces any earlier one atomically. Nullopt with
    // `error` set when the folder cannot be packed; nothing is left behind then.
    std::optional<std::filesystem::path> packageFile(
        const std::filesystem::path& scratchFolder, std::string& error) const;

private:
    LocalGame(Kind kind, std::filesystem::path root, bool isFolder)
        : m_kind(kind)
        , m_root(std::move(root))
        , m_isFolder(isFolder)
    {
    }

    Kind m_kind;
    std::filesystem::path m_root;
    bool m_isFolder;
};

} // namespace vorel
