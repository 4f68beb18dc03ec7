// Fuzz target: the GL batch stream executor on any words, on an offscreen
// WebGL context (Mesa, EGL surfaceless) registered with the batch as id 1,
// with a pool of batch objects the stream can name (ids 1 to 32).
#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/graphics/BatchObject.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/graphics/iOSGLContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Scene {
    Scene()
    {
        screen = vorel::iOSGLContext::create();
        if (!screen || !screen->attachDrawableStorage(drawable))
            std::abort(); // no GL: nothing to fuzz
        context = vorel::WebGLRenderingContext::create({ screen.get(), 1 }, nullptr, vorel::GLContext::Alpha);
        batch = vorel::GLBatch::create();
        contextId = batch->getContextBatchId(context.get());
        objects = batch->createBatchObjects(32);
    }

    vorel::HeadlessDrawable drawable { 16, 16 };
    std::unique_ptr<vorel::iOSGLContext> screen;
    vorel::ObjectRef<vorel::WebGLRenderingContext> context;
    vorel::ObjectRef<vorel::GLBatch> batch;
    uint32_t contextId { 0 };
    std::vector<vorel::ObjectRef<vorel::BatchObject>> objects;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scene* scene = new Scene; // lives for the process: GL set-up is slow
    // Copied into words: the stream is read as aligned 32-bit words.
    std::vector<uint32_t> words((size + 3) / 4);
    if (size)
        std::memcpy(words.data(), data, size);
    scene->batch->execute(words.data(), words.size() * 4, int32_t(words.size()));
    return 0;
}
