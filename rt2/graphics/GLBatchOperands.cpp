// The lookups of GLBatchOperands: batch ids through the batch's object table
// and image ids through the runtime's image registry, with the stream's
// messages for what cannot be found.
#include "rt2/graphics/GLBatchOperands.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/ImageSystemRegistry.h"

namespace vorel {

Image* GLBatchOperands::image(size_t index) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!currentNativeContext || !currentNativeContext->imageSystem)
        return nullptr;
    auto* registry = dynamic_cast<ImageSystemRegistry*>(currentNativeContext->imageSystem.get());
    return registry ? registry->findImage(u(index)) : nullptr;
}

BatchObject* GLBatchOperands::find(size_t index) const
{
    return m_batch.object(u(index));
}

BatchObject* GLBatchOperands::lookup(size_t index) const
{
    VOREL_ASSERT_MAIN_THREAD();
    BatchObject* object = find(index);
    if (!object)
        log(LogLevel::Error, "glbatch: batch object is lost");
    return object;
}

void GLBatchOperands::logObjectLost()
{
    log(LogLevel::Error, "glbatch: webgl object is lost");
}

} // namespace vorel
