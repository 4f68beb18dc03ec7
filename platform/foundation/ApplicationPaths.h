// ApplicationPaths: where an application finds its bundle (read-only resources
// shipped with the program) and keeps its data: Documents, Library and tmp
// under one data folder per application.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vorel {

class ApplicationPaths {
public:
    // Both folders are taken as given, made absolute against the working folder.
    ApplicationPaths(const std::filesystem::path& bundle, const std::filesystem::path& data);

    // The paths for the application `appName`. The bundle is `bundle` when not
    // empty, else the folder "bundle" beside the executable. The data folder is
    // `data` when not empty, else "$XDG_DATA_HOME/<appName>", else
    // "$HOME/.local/share/<appName>" (an unset, empty or relative
    // XDG_DATA_HOME is ignored, as the XDG rules say). Nullopt, with a logged
    // error, when no data folder can be found. Creates nothing.
    static std::optional<ApplicationPaths> resolve(
        std::string_view appName, const std::filesystem::path& bundle, const std::filesystem::path& data);

    const std::filesystem::path& bundle() const { return m_bundle; }
    const std::filesystem::path& data() const { return m_data; }
    std::filesystem::path documents() const { return m_data / "Documents"; }
    std::filesystem::path library() const { return m_data / "Library"; }
    std::filesystem::path temporary() const { return m_data / "tmp"; }

    // Creates the data folder with Documents, Library and tmp where they are
    // missing. False, with a logged error, when one cannot be made.
    [[nodiscard]] bool createDataFolders() const;

private:
    std::filesystem::path m_bundle;
    std::filesystem::path m_data;
};

} // namespace vorel
