// PhotoAlbum: the device's photo album. Here it is a folder, "Pictures" in the
// application's data folder, which the player names at start; each saved
// image becomes a new PNG file there and nothing is ever overwritten.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace vorel {

class UIImage;

class PhotoAlbum {
public:
    static PhotoAlbum& shared();

    // The folder images go to; none (the default) refuses every save.
    void setFolder(std::optional<std::filesystem::path> folder) { m_folder = std::move(folder); }
    const std::optional<std::filesystem::path>& folder() const { return m_folder; }

    // Decodes `encoded` (PNG, JPEG, GIF, BMP...) and stores the image as the
    // album's next "IMG_<n>.png". The saved file's path; none, with a logged
    // error, when the bytes are no image or the file cannot be written.
    std::optional<std::filesystem::path> saveImage(std::span<const uint8_t> encoded);
    // Stores `image` (pixels already decoded) the same way.
    std::optional<std::filesystem::path> saveImage(const UIImage& image);

private:
    std::optional<std::filesystem::path> writeNext(const std::vector<uint8_t>& png);

    std::optional<std::filesystem::path> m_folder;
};

} // namespace vorel
