// The SDK's image helper: an opaque image filled with a linear gradient.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIImage.h"

#include <memory>
#include <vector>

namespace vorel {

struct UIImageExtension {
    enum GradientType : int { TopToBottom = 0, LeftToRight = 1, UpLeftToLowRight = 2, UpRightToLowLeft = 3 };
    // Bounds the image a caller can ask for.
    static constexpr int maxSide = 4096;

    // An opaque image of `size` points at scale 1 with a linear gradient
    // through `colors` (evenly spaced), running as `gradientType` says and
    // drawn on in the end colours before its start and after its end;
    // colours that are not opaque lie over black. Null for no colours, an
    // unknown type, or a size below one point or above maxSide.
    static std::shared_ptr<const UIImage> gradientColorImageFromColorsGradientTypeImgSize(
        const std::vector<UIColor>& colors, int gradientType, CGSize size);
};

} // namespace vorel
