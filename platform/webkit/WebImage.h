// WebImage: pictures from web addresses in image views. The placeholder shows
// at once; the picture is fetched (bounded in bytes and in pixels), decoded
// and shown when it arrives, unless the view was given another address or
// has gone meanwhile. A failed fetch or decode leaves the placeholder. The
// address last asked for each view is kept (tests read it).
// REQUIRES: main thread only; pictures arrive on the main dispatch queue.
#pragma once

#include "platform/uikit/UIImageView.h"

#include <memory>
#include <string>

namespace vorel {

struct WebImage {
    static constexpr size_t maxImageBytes = 8 << 20;
    static constexpr int maxImagePixels = 4096 * 4096;

    // Shows `placeholder` in `view` (null: no picture meanwhile), then the
    // picture at `url`.
    static void setImageWithURL(UIImageView& view, const std::string& url, std::shared_ptr<const UIImage> placeholder);
    // The address `view` was last given; empty when none.
    static std::string imageURL(const UIImageView& view);
    // Decodes a PNG, JPEG, GIF or BMP picture; null when it does not decode
    // or is larger than maxImagePixels.
    static std::shared_ptr<const UIImage> decode(const std::string& bytes);
};

} // namespace vorel
