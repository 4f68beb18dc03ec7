// Fuzz target: the display-list command stream (the buffer a script flushes
// with nrUpdate, header words included) on a pool of nodes, then one frame of
// the stage drawn by an OpenGLRenderer on an offscreen Mesa context.
//
// The pool is made once, first in the process, so its ids are fixed: the
// stage is node 1, containers are 2 to 2049 (a chain of them runs deeper than
// ContainerNode::maxDepth), then four nodes of each other kind from 2050 on
// (bitmap, text field, graphics, sprite, particles, bitmap batch, mesh,
// armature; a sprite's graphics node takes the id before the sprite's). Bitmap data 1 shows a 2 x 2 image, filters 1
// and 2 exist. Before each input every pool node leaves its parent and its mask.
#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/DisplayListObjects.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int containerCount = 2048;
constexpr int nodesPerKind = 4;
constexpr int32_t otherKinds[] = { 1, 7, 8, 9, 10, 11, 12, 14 };

struct Scene {
    Scene()
    {
        vorel::ScreenMetrics::setViewSize(64, 64, 1);
        screen = vorel::iOSGLContext::create();
        if (!screen || !screen->attachDrawableStorage(drawable))
            std::abort(); // no GL: nothing to fuzz
        context = std::make_unique<vorel::NativeContext>(std::make_shared<vorel::RuntimeServices>());
        context->imageSystem = vorel::createImageSystemRegistry();
        context->imageCache = std::make_unique<vorel::ImageCacheManager>([] { return int64_t(0); });
        holder = std::make_unique<vorel::DisplayListHolder>();
        renderer = std::make_unique<vorel::OpenGLRenderer>(holder.get(), vorel::RenderingRuntime { screen.get(), 0 });
        renderer->resize(64, 64);

        holder->setStage(stage);
        for (int i = 0; i < containerCount; ++i)
            nodes.push_back(vorel::NrNode::create(0));
        for (int32_t kind : otherKinds)
            for (int i = 0; i < nodesPerKind; ++i)
                nodes.push_back(vorel::NrNode::create(kind));

        const std::array<uint8_t, 16> pixels { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128 };
        size_t length = 0;
        vorel::ImagePixelBlock png = vorel::encodePngToMemory(false, pixels.data(), 2, 2, length);
        image = vorel::Image::create();
        if (image->setEncodedData(png.get(), length)) {
            image->fireLoadEvent(true);
        }
        bitmapData = holder->bitmapDataTable().create(nullptr);
        bitmapData.record()->setSource(0, int32_t(image->imageId()));
        for (auto& filter : filters)
            filter = vorel::NativeFilter::create();
    }

    // Back to a bare stage: every pool node that still lives is a root.
    void reset()
    {
        for (const auto& handle : nodes) {
            vorel::DisplayNode* node = handle->node();
            if (!node)
                continue;
            if (vorel::ContainerNode* parent = node->parent())
                parent->removeChild(*node);
            node->setMask(-1);
        }
        stage.setMask(-1);
    }

    vorel::HeadlessDrawable drawable { 64, 64 };
    std::unique_ptr<vorel::iOSGLContext> screen;
    std::unique_ptr<vorel::NativeContext> context;
    std::unique_ptr<vorel::DisplayListHolder> holder;
    std::unique_ptr<vorel::OpenGLRenderer> renderer;
    vorel::ContainerNode stage;
    std::vector<vorel::ObjectRef<vorel::NrNode>> nodes;
    vorel::ObjectRef<vorel::Image> image;
    vorel::BitmapDataRefPtr bitmapData;
    std::array<vorel::ObjectRef<vorel::NativeFilter>, 2> filters;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scene* scene = new Scene; // lives for the process: GL set-up is slow
    scene->reset();
    vorel::executeDisplayListCommands(*scene->holder, data, size);
    scene->renderer->begin();
    scene->renderer->clear();
    scene->renderer->render(scene->stage, { 1, 0, 0, 1, 0, 0 });
    scene->renderer->finish();
    return 0;
}
