// TouchSystem: the touch tracker, a member of the runtime context. It queues the
// platform's touch batches and delivers them to the game at the start of every
// tick through NativeContext::dispatchTouch. The tracker comes with the input
// support; until then the context holds one that does nothing.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace vorel {

// The touches of one platform event: ids, and positions in screen pixels.
struct TouchBatch {
    std::vector<int64_t> ids;
    std::vector<float> xs;
    std::vector<float> ys;
};

class TouchSystem {
public:
    virtual ~TouchSystem() = default;
    // Sets the per-tick budget for move events.
    virtual void init() = 0;
    // Delivers the queued touch events (start of every tick).
    virtual void flush() = 0;
    // Cancels every active touch (the application entered the background).
    virtual void cancelAll() = 0;
    // Queue the touches of one platform event for the next flush.
    virtual void began(const TouchBatch&) = 0;
    virtual void moved(const TouchBatch&) = 0;
    virtual void ended(const TouchBatch&) = 0;
    virtual void cancelled(const TouchBatch&) = 0;
};

} // namespace vorel
