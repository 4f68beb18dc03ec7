// UITouch: one finger (or the mouse) on a view: a stable identifier for the
// life of the touch, its position in the view's coordinates, in points, and the
// time of its last change (seconds of the platform's monotonic clock).
#pragma once

#include "platform/uikit/CGGeometry.h"

#include <cstdint>

namespace vorel {

enum class UITouchPhase { Began, Moved, Ended, Cancelled };

struct UITouch {
    int64_t identifier { 0 };
    CGPoint location;
    double timestamp { 0 };
};

} // namespace vorel
