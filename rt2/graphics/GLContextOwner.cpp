/*
 * Maps a canvas box to screen pixels: position is scaled then offset, size only scaled, so at
 * scale 2 and offset 10, x 5 becomes 20 and width 100 becomes 200.
 */
#include "rt2/graphics/GLContextOwner.h"

#include "rt2/base/NumericClamp.h"
#include "rt2/base/ScreenMetrics.h"

namespace vorel {

GLBox mapCanvasBoxToScreen(const GLBox& box)
{
    const float scaleX = ScreenMetrics::getScaleX();
    const float scaleY = ScreenMetrics::getScaleY();
    return {
        clampToInteger<int32_t>(scaleX * float(box.x) + ScreenMetrics::getOffsetX()),
        clampToInteger<int32_t>(scaleY * float(box.y) + ScreenMetrics::getOffsetY()),
        clampToInteger<int32_t>(scaleX * float(box.width)),
        clampToInteger<int32_t>(scaleY * float(box.height)),
    };
}

} // namespace vorel
