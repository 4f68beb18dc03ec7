// UITouch: one finger (or the mouse) on a view: a stable identifier for the
// life of the touch and its position in the view's coordinates, in points.
#pragma once

#include "platform/uikit/CGGeometry.h"

#include <cstdint>

namespace vorel {

struct UITouch {
    int64_t identifier { 0 };
    CGPoint location;
};

} // namespace vorel
