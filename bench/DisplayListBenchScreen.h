// The display-list benchmarks' screen: a BenchScreen of `width` x `height`, a
// runtime context with an image registry, the holder with `stage`, the
// renderer, text fields measured through the font system (as while the host's
// display list lives), and, when `atlasSize` is not 0, an `atlasSize` square
// image as the bitmap data `atlas`.
#pragma once

#include "bench/BenchScreen.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/render2d/displaylist/BitmapDataTable.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/FontTextMeasurer.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"

#include <memory>
#include <vector>

namespace vorel::bench {

class DisplayListBenchScreen {
public:
    DisplayListBenchScreen(int width, int height, int atlasSize = 0)
        : m_screen(width, height)
    {
        if (!m_screen.context())
            return;
        m_context = std::make_unique<NativeContext>(std::make_shared<RuntimeServices>());
        m_context->imageSystem = createImageSystemRegistry();
        m_context->imageCache = std::make_unique<ImageCacheManager>();
        m_holder = std::make_unique<DisplayListHolder>();
        m_holder->setStage(stage);
        renderer = std::make_unique<OpenGLRenderer>(m_holder.get(), RenderingRuntime { m_screen.context(), 0 });
        renderer->resize(width, height);
        if (atlasSize > 0)
            makeAtlas(atlasSize);
    }
    ~DisplayListBenchScreen()
    {
        renderer = nullptr;
        atlas.reset();
        m_holder = nullptr;
        m_image = {};
        m_context = nullptr;
    }
    DisplayListBenchScreen(const DisplayListBenchScreen&) = delete;
    DisplayListBenchScreen& operator=(const DisplayListBenchScreen&) = delete;

    bool ready() const { return renderer && renderer->gl(); }
    // One frame of the stage, timed to completion.
    void frame()
    {
        renderer->begin();
        renderer->clear();
        renderer->render(stage, {});
        renderer->finish();
        renderer->gl()->finish();
    }

    // Declared first, so it outlives the renderer and the holder.
    ContainerNode stage;
    std::unique_ptr<OpenGLRenderer> renderer;
    BitmapDataRefPtr atlas;

private:
    void makeAtlas(int size)
    {
        std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 + 3);
        size_t length = 0;
        ImagePixelBlock png = encodePngToMemory(false, pixels.data(), size, size, length);
        m_image = Image::create();
        m_image->setEncodedData(png.get(), length);
        m_image->retain(); // the reference a load holds and its event drops
        m_image->fireLoadEvent(true);
        atlas = m_holder->bitmapDataTable().create(nullptr);
        atlas.record()->setSource(0, int32_t(m_image->imageId()));
    }

    FontTextMeasurer m_measurer;
    TextMeasurerScope m_measuring { &m_measurer };
    BenchScreen m_screen;
    std::unique_ptr<NativeContext> m_context;
    std::unique_ptr<DisplayListHolder> m_holder;
    ObjectRef<Image> m_image;
};

} // namespace vorel::bench
