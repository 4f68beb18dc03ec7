// A 128 x 128 vector target on the shared 2D context for the text tests,
// with DejaVu Sans as the canvas font, and helpers that find where text
// inked. The process-wide font caches and text textures are cleared after
// each test.
#pragma once

#include "FontTestSupport.h"
#include "VectorCanvasTarget.h"

#include "rt2/render2d/CanvasFont.h"
#include "rt2/render2d/FontFace.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace vorel::test {

inline constexpr int textTargetSize = 128;

struct InkBox {
    int left { textTargetSize }, top { textTargetSize }, right { -1 }, bottom { -1 }; // inclusive
    bool empty() const { return right < 0; }
};

class TextGLFixture : public ScreenContextFixture {
protected:
    void SetUp() override
    {
        ScreenContextFixture::SetUp();
        ASSERT_FALSE(dejaVuSansPath().empty()) << "DejaVu Sans is not installed";
        m_shared = Shared2dContext::create(GLContext::create(m_screen.get(), GLContext::Alpha | GLContext::Stencil));
        ASSERT_TRUE(m_shared);
        target = std::make_unique<VectorCanvasTarget>(*m_shared, textTargetSize, textTargetSize);
        ASSERT_TRUE(target->renderer);
        font.setFontPath("DejaVu Sans");
    }
    void TearDown() override
    {
        if (m_shared)
            m_shared->context().makeCurrent();
        clearFontCaches();
        target = nullptr;
        m_shared = {};
        ScreenContextFixture::TearDown();
    }

    // Draws the records made by `make` in one frame on a clear target.
    void draw(uint32_t fillColor, const std::function<void(VectorRenderer&)>& make)
    {
        target->clear(0, 0, 0, 0);
        target->frame([&](VectorRenderer& renderer) {
            renderer.setFillColor(fillColor);
            make(renderer);
        });
        target->readBack();
    }
    // The box of pixels whose alpha passes `threshold`, within columns [from, to).
    InkBox ink(int threshold = 100, int from = 0, int to = textTargetSize) const
    {
        InkBox box;
        for (int y = 0; y < textTargetSize; ++y)
            for (int x = from; x < to; ++x)
                if (target->pixel(x, y)[3] > threshold) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    // The most opaque pixel in `box`.
    std::array<int, 4> strongest(const InkBox& box) const
    {
        std::array<int, 4> best {};
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                if (target->pixel(x, y)[3] > best[3])
                    best = target->pixel(x, y);
        return best;
    }

    CanvasFont font;
    std::unique_ptr<VectorCanvasTarget> target;

private:
    ObjectRef<Shared2dContext> m_shared;
};

} // namespace vorel::test
