// FpsCounter: counts frames and computes frames per second once a second. The
// runtime context keeps one for updates and one for presented frames.
// Not thread-safe; used on the main thread.
#pragma once

#include "rt2/base/TimeOfDay.h"

#include <cstdint>

namespace vorel {

class FpsCounter {
public:
    FpsCounter() { reset(); }
    virtual ~FpsCounter() = default;

    // Forgets the previous frame and the time gathered so far; fps and the last
    // interval are kept.
    void reset();
    // tickAt() with the current time of day.
    bool tick();
    // Counts a frame at `now`. True when this frame completed a second and the
    // rounded fps changed with it. The first frame after reset() only records `now`.
    bool tickAt(TimeOfDay now);

    // Integer part of (fps + 0.5).
    int32_t getRoundedFps() const;
    float fps() const { return m_fps; }
    int32_t frames() const { return m_frames; }
    // Between the last two frames (not cleared by reset()).
    TimeOfDay lastInterval() const { return m_lastInterval; }

private:
    TimeOfDay m_last;
    TimeOfDay m_accumulated;
    int32_t m_frames { 0 };
    float m_fps { 0 };
    TimeOfDay m_lastInterval;
};

} // namespace vorel
