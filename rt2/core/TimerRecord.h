// TimerRecord: one script timer of the context's timer list (Timers).
#pragma once

#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ObjectRef.h"

#include <cstdint>

namespace vorel {

struct TimerRecord {
    int32_t id { 0 }; // 1-based, from the list's counter
    int32_t interval { 0 }; // milliseconds: the period (repeating) or the delay (one-shot)
    ObjectRef<JSFunctionHolder> callback; // held while the timer is live; null once removed or fired
    bool repeat { false };
    bool removed { false }; // dead: skipped, and deleted at the next compaction
    int32_t remaining { 0 }; // milliseconds left before the next firing
};

} // namespace vorel
