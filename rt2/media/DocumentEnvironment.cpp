// The answers of a runtime without graphics.
#include "rt2/media/DocumentEnvironment.h"

#include "rt2/base/MainThread.h"

namespace vorel {

// Gives each query its "nothing there" answer (an empty string, false or a null reference), so an
// implementation overrides only what it supports.
std::string DocumentEnvironment::pageCharset(const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    return {};
}

bool DocumentEnvironment::registerMainCanvas(HTMLCanvasElement&)
{
    VOREL_ASSERT_MAIN_THREAD();
    return false;
}

ObjectRef<CoreObject> DocumentEnvironment::createRenderingContext(HTMLCanvasElement&, int32_t, uint32_t)
{
    VOREL_ASSERT_MAIN_THREAD();
    return {};
}

// Has nothing to do, because the base class makes no context that would need resizing.
void DocumentEnvironment::resizeRenderingContext(CoreObject&, int32_t, int32_t) { }

std::string DocumentEnvironment::renderingContextDataUrl(CoreObject&)
{
    VOREL_ASSERT_MAIN_THREAD();
    return {};
}

std::string DocumentEnvironment::pngDataUrl(const uint8_t*, int32_t, int32_t)
{
    VOREL_ASSERT_MAIN_THREAD();
    return {};
}

} // namespace vorel
