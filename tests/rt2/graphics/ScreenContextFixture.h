// A screen context with headless drawable storage, for the graphics tests, and
// an owner whose viewport and scissor box a test sets.
#pragma once

#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/GLContextOwner.h"
#include "rt2/graphics/iOSGLContext.h"

#include <array>
#include <gtest/gtest.h>

namespace vorel::test {

using Rgba = std::array<uint8_t, 4>;

struct TestOwner final : GLContextOwner {
    GLBox viewportBox() const override { return viewport; }
    GLBox scissorBox() const override { return scissor; }

    GLBox viewport;
    GLBox scissor;
};

class ScreenContextFixture : public testing::Test {
protected:
    static constexpr int screenWidth = 100;
    static constexpr int screenHeight = 80;

    void SetUp() override
    {
        ScreenMetrics::reset(nullptr);
        ScreenMetrics::setViewSize(float(screenWidth), float(screenHeight), 1);
        m_screen = iOSGLContext::create();
        ASSERT_TRUE(m_screen) << "no OpenGL ES 2 context: is Mesa (libegl-mesa0, libgl1-mesa-dri) installed?";
        ASSERT_TRUE(m_screen->attachDrawableStorage(m_drawable));
    }
    void TearDown() override
    {
        m_screen = nullptr;
        ScreenMetrics::reset(nullptr);
    }

    // A pixel of the last presented frame, x from the left and y from the top.
    Rgba presentedPixel(int x, int y) const
    {
        const PresentedFrame& frame = m_drawable.lastPresentedFrame();
        const size_t offset = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
        return { frame.pixels[offset], frame.pixels[offset + 1], frame.pixels[offset + 2], frame.pixels[offset + 3] };
    }

    HeadlessDrawable m_drawable { screenWidth, screenHeight };
    std::unique_ptr<iOSGLContext> m_screen;
};

} // namespace vorel::test
