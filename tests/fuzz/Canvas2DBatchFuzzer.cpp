// Fuzz target: the GL batch stream's 2D canvas rows (3001 to 3042) on a
// 32 x 32 CanvasRenderingContext2D drawing on the shared 2D context of an
// offscreen Mesa screen. The context is selected before the input's words
// run, and whatever the input drew is flushed into the canvas after them.
#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/GLBatchCommandTable.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/graphics/Shared2dContext.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Scene {
    Scene()
    {
        screen = vorel::iOSGLContext::create();
        if (!screen || !screen->attachDrawableStorage(drawable))
            std::abort(); // no GL: nothing to fuzz
        context = std::make_unique<vorel::NativeContext>(std::make_shared<vorel::RuntimeServices>());
        context->imageSystem = vorel::createImageSystemRegistry();
        context->imageCache = std::make_unique<vorel::ImageCacheManager>([] { return int64_t(0); });
        shared = vorel::Shared2dContext::create(
            vorel::GLContext::create(screen.get(), vorel::GLContext::Alpha | vorel::GLContext::Stencil));
        if (!shared)
            std::abort();
        canvas = vorel::CanvasRenderingContext2D::create(vorel::RenderingRuntime { screen.get(), 0 }, *shared, nullptr);
        canvas->resize(32, 32);
        batch = vorel::GLBatch::create();
        contextId = batch->getContextBatchId(canvas.get());
    }

    vorel::HeadlessDrawable drawable { 32, 32 };
    std::unique_ptr<vorel::iOSGLContext> screen;
    std::unique_ptr<vorel::NativeContext> context;
    vorel::ObjectRef<vorel::Shared2dContext> shared;
    vorel::ObjectRef<vorel::CanvasRenderingContext2D> canvas;
    vorel::ObjectRef<vorel::GLBatch> batch;
    uint32_t contextId { 0 };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scene* scene = new Scene; // lives for the process: GL set-up is slow
    // Copied into words after the select: the stream is read as aligned 32-bit words.
    std::vector<uint32_t> words(2 + (size + 3) / 4);
    words[0] = vorel::GLBatchCommandId::selectContext;
    words[1] = scene->contextId;
    if (size)
        std::memcpy(words.data() + 2, data, size);
    scene->batch->execute(words.data(), words.size() * 4, int32_t(words.size()));
    scene->canvas->flush(true);
    return 0;
}
