// UIImage: decoded pixels of a picture (PNG, JPEG, ...), RGBA, rows top-down,
// not premultiplied. Images are shared and never change once made.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class UIImage {
public:
    // The image "<name>.png" of the bundle folder `bundle`; null, with a
    // logged warning, when it is missing or does not decode.
    static std::shared_ptr<const UIImage> imageNamed(const std::string& name, const std::filesystem::path& bundle);

    UIImage(int width, int height, std::vector<uint8_t> rgba)
        : m_width(width)
        , m_height(height)
        , m_pixels(std::move(rgba))
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // width x height x 4 bytes.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
};

} // namespace vorel
