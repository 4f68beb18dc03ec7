// An OpenGLRenderer drawing on a headless screen context, with a runtime
// context whose image registry resolves image ids and a display-list holder
// for bitmap data. Frames are recorded with the renderer's own producers and
// writers and read back from the bound framebuffer.
#pragma once

#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"
#include "rt2/render2d/displaylist/RenderTarget.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace vorel::test {

using Pixel = std::array<int, 4>;

// Premultiplies a straight RGBA colour as the GL upload does (rounded).
inline Pixel premultiplied(Pixel straight)
{
    Pixel out = straight;
    for (int c = 0; c < 3; ++c)
        out[size_t(c)] = (straight[size_t(c)] * straight[3] + 127) / 255;
    return out;
}

class RendererFixture : public ScreenContextFixture {
protected:
    void SetUp() override
    {
        ScreenContextFixture::SetUp();
        m_context = std::make_unique<NativeContext>(std::make_shared<RuntimeServices>());
        m_context->imageSystem = createImageSystemRegistry();
        m_context->imageCache = std::make_unique<ImageCacheManager>([] { return int64_t(0); });
        m_holder = std::make_unique<DisplayListHolder>();
        // Mode 0: the renderer's context draws on the screen context.
        renderer = std::make_unique<OpenGLRenderer>(m_holder.get(), RenderingRuntime { m_screen.get(), 0 });
        ASSERT_TRUE(renderer->gl());
        renderer->resize(screenWidth, screenHeight);
    }
    void TearDown() override
    {
        renderer = nullptr;
        m_refs.clear();
        m_images.clear();
        m_holder = nullptr;
        m_context = nullptr;
        ScreenContextFixture::TearDown();
    }

    // A bitmap data showing a w x h image of straight RGBA `pixels` (rows top down).
    uint32_t addImage(const std::vector<uint8_t>& pixels, int w, int h)
    {
        size_t length = 0;
        ImagePixelBlock png = encodePngToMemory(false, pixels.data(), w, h, length);
        ObjectRef<Image> image = Image::create();
        EXPECT_TRUE(image->setEncodedData(png.get(), length));
        image->fireLoadEvent(true);
        BitmapDataRefPtr ref = m_holder->bitmapDataTable().create(nullptr);
        ref.record()->setSource(0, int32_t(image->imageId()));
        const uint32_t id = ref.record()->id();
        m_images.push_back(std::move(image));
        m_refs.push_back(std::move(ref));
        return id;
    }
    // A bitmap data of `kind` and `sourceId` (render target, compressed data).
    BitmapDataRecord& addBitmapData()
    {
        m_refs.push_back(m_holder->bitmapDataTable().create(nullptr));
        return *m_refs.back().record();
    }

    // One frame: begin, clear, `record`, finish.
    void frame(const std::function<void()>& record)
    {
        renderer->begin();
        renderer->clear();
        record();
        renderer->finish();
    }
    // A quad of the whole w x h texture at (x, y), drawn w x h, with its draw.
    void quad(uint32_t bitmapId, float x, float y, float w, float h, float textureW, float textureH)
    {
        renderer->pushQuad(false, 0, 0, textureW, textureH, x, y, w, h, textureW, textureH);
        renderer->commands().writeDraw(bitmapId, 0, 2);
    }

    // The bound framebuffer's w x h pixels, rows top down as the renderer draws them.
    std::vector<uint8_t> readBack(int w, int h)
    {
        std::vector<uint8_t> bottomUp(size_t(w * h * 4));
        renderer->getPixels(0, 0, w, h, bottomUp.data(), bottomUp.size());
        std::vector<uint8_t> topDown(bottomUp.size());
        for (int row = 0; row < h; ++row)
            std::copy_n(&bottomUp[size_t((h - 1 - row) * w * 4)], w * 4, &topDown[size_t(row * w * 4)]);
        return topDown;
    }
    static Pixel at(const std::vector<uint8_t>& pixels, int w, int x, int y)
    {
        const size_t offset = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return { pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3] };
    }
    // Every pixel whose centre `reference` decides (nullopt: skipped, e.g. edges).
    static void expectPixels(const std::vector<uint8_t>& pixels, int w, int h,
        const std::function<std::optional<Pixel>(float x, float y)>& reference, int tolerance = 2)
    {
        int mismatches = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const std::optional<Pixel> expected = reference(float(x) + 0.5f, float(y) + 0.5f);
                if (!expected)
                    continue;
                const Pixel got = at(pixels, w, x, y);
                bool same = true;
                for (size_t c = 0; c < 4; c++)
                    same &= std::abs(got[c] - (*expected)[c]) <= tolerance;
                if (!same && mismatches++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << got[0] << " " << got[1] << " " << got[2]
                                  << " " << got[3] << ", expected " << (*expected)[0] << " " << (*expected)[1] << " "
                                  << (*expected)[2] << " " << (*expected)[3];
            }
        EXPECT_EQ(mismatches, 0);
    }

    std::unique_ptr<NativeContext> m_context;
    std::unique_ptr<DisplayListHolder> m_holder;
    std::unique_ptr<OpenGLRenderer> renderer;
    std::vector<ObjectRef<Image>> m_images;
    std::vector<BitmapDataRefPtr> m_refs;
};

} // namespace vorel::test
