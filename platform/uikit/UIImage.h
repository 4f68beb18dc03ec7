// UIImage: decoded pixels of a picture (PNG, JPEG, ...), RGBA, rows top-down,
// not premultiplied, one pixel a point. Images are shared and never change
// once made. An image may have cap insets: drawn into a larger rectangle, its
// corners keep their size and only its middle stretches.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIColor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vorel {

class UIImage {
public:
    // The image "<name>.png" of the bundle folder `bundle` (or `name` itself
    // when it ends in ".png"); null, with a logged warning, when it is
    // missing or does not decode.
    static std::shared_ptr<const UIImage> imageNamed(const std::string& name, const std::filesystem::path& bundle);
    // A 1 × 1 image of `color`.
    static std::shared_ptr<const UIImage> imageWithColor(UIColor color);

    UIImage(int width, int height, std::vector<uint8_t> rgba, UIEdgeInsets capInsets = {});
    ~UIImage();
    UIImage(const UIImage&) = delete;
    UIImage& operator=(const UIImage&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    CGSize size() const { return { float(m_width), float(m_height) }; }
    // width x height x 4 bytes.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    UIEdgeInsets capInsets() const { return m_capInsets; }
    // The same pixels with cap insets.
    std::shared_ptr<const UIImage> resizableImageWithCapInsets(UIEdgeInsets insets) const;

    // Draws the image stretched into `rect` (user space of `cr`), through
    // its cap insets when it has any.
    void drawInRect(cairo_t* cr, CGRect rect) const;

private:
    // The pixels premultiplied for Cairo, made on first use.
    cairo_surface_t* surface() const;

    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    UIEdgeInsets m_capInsets;
    mutable cairo_surface_t* m_surface { nullptr };
};

} // namespace vorel
