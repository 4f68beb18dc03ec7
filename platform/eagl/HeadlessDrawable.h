// HeadlessDrawable: a drawable with no window. Presenting keeps the frame, so
// that a screenshot or a test can read exactly what was last shown.
#pragma once

#include "platform/eagl/EAGLDrawable.h"

#include <cstdint>
#include <vector>

namespace vorel {

struct PresentedFrame {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> pixels; // RGBA, rows from the top down
};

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

    // The last presented frame; empty (0 x 0) before the first.
    const PresentedFrame& lastPresentedFrame() const { return m_lastFrame; }
    uint64_t presentedFrameCount() const { return m_presentedFrameCount; }

private:
    int m_width;
    int m_height;
    PresentedFrame m_lastFrame;
    uint64_t m_presentedFrameCount { 0 };
};

} // namespace vorel
