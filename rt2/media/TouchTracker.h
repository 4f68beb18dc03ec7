// TouchTracker: the runtime context's touch system. It turns the game view's
// touch batches into the game's touch events (0 begin, 1 end, 2 move,
// 3 cancel, 4 tap) with small stable ids (slot indices) and positions in game
// units (pixels divided by the device pixel ratio). It detects taps itself and
// limits move handlers to about 10 ms of each frame: once the frame's budget is
// spent, later moves are merged per finger and sent by the next tick's flush.
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/TouchSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vorel {

class Clock;

struct TouchSlot {
    int64_t nativeId { 0 };
    int64_t scriptId { 0 };
    float x { 0 };
    float y { 0 };
    float minX { 0 };
    float maxX { 0 };
    float minY { 0 };
    float maxY { 0 };
    bool movePending { false };
    bool active { false };
    double beginTime { 0 };
};

class TouchTracker final : public TouchSystem {
public:
    enum EventType : int32_t { Begin = 0, End = 1, Move = 2, Cancel = 3, Tap = 4 };
    // NativeContext::dispatchTouch of the runtime context.
    using Dispatch
        = std::function<void(int32_t type, int32_t count, const int64_t* ids, const float* xs, const float* ys)>;
    // The device pixel ratio of the screen metrics.
    using PixelRatio = std::function<float()>;

    // Disabled, no slots. `clock` times the move handlers.
    TouchTracker(Dispatch dispatch, PixelRatio pixelRatio, std::shared_ptr<const Clock> clock);

    void init() override;
    void flush() override;
    void cancelAll() override;
    void began(const TouchBatch& batch) override;
    void moved(const TouchBatch& batch) override;
    void ended(const TouchBatch& batch) override;
    void cancelled(const TouchBatch& batch) override;

    double moveBudget() const { return m_moveBudget; }

private:
    struct Point {
        float x;
        float y;
    };
    Point gamePoint(const TouchBatch& batch, size_t index) const;
    // The active slot of `nativeId`, or null.
    TouchSlot* activeSlot(int64_t nativeId);
    // The active slot of `nativeId`, else a claimed one (`isNew` set).
    TouchSlot& claimSlot(int64_t nativeId, bool& isNew);
    void beginSlot(TouchSlot& slot, Point point, double timestamp);
    void release(TouchSlot& slot);
    void dispatchOne(EventType type, const TouchSlot& slot, Point point);
    // Dispatches and returns the milliseconds the handler took.
    double timedDispatch(EventType type, size_t count, const int64_t* ids, const float* xs, const float* ys);

    Dispatch m_dispatch;
    PixelRatio m_pixelRatio;
    std::shared_ptr<const Clock> m_clock;
    bool m_enabled { false };
    std::vector<TouchSlot> m_slots;
    uint32_t m_activeCount { 0 };
    bool m_singleTouch { false };
    bool m_moveDeferred { false };
    double m_moveBudget { 0 };
};

} // namespace vorel
