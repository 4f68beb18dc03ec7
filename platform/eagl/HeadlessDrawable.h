// HeadlessDrawable: a drawable with no window. Presenting keeps the frame, so
// that a screenshot or a test can read exactly what was last shown; the
// pixels are read only when someone asks for them.
#pragma once

#include "platform/eagl/EAGLDrawable.h"

#include <cstdint>

namespace vorel {

class HeadlessDrawable final : public EAGLDrawable {
public:
    // REQUIRES: both sides at least 1 (storage of another size is refused by
    // the context that takes it).
    HeadlessDrawable(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    // The layer's new size; storage taken afterwards has it.
    void setSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }

    bool presentFrame(std::span<const uint8_t> pixels, int width, int height) override;
    bool presentsOnDemand() const override { return true; }
    bool presentFrameOnDemand(FrameReader reader) override;
    void settlePendingFrame() override;

    // The last presented frame; empty (0 x 0) before the first, or when its
    // pixels could not be read.
    // REQUIRES: main thread (a pending frame is read through its context).
    const PresentedFrame& lastPresentedFrame() const;
    uint64_t presentedFrameCount() const { return m_presentedFrameCount; }

private:
    int m_width;
    int m_height;
    // Read on demand, so filled from the const accessor.
    mutable PresentedFrame m_lastFrame;
    mutable FrameReader m_pendingReader;
    uint64_t m_presentedFrameCount { 0 };
};

} // namespace vorel
