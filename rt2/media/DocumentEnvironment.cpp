// The answers of a runtime without graphics.
#include "rt2/media/DocumentEnvironment.h"

namespace vorel {

std::string DocumentEnvironment::pageCharset(const std::string&)
{
    return {};
}

bool DocumentEnvironment::registerMainCanvas(HTMLCanvasElement&)
{
    return false;
}

ObjectRef<CoreObject> DocumentEnvironment::createRenderingContext(HTMLCanvasElement&, int32_t, uint32_t)
{
    return {};
}

void DocumentEnvironment::resizeRenderingContext(CoreObject&, int32_t, int32_t) { }

std::string DocumentEnvironment::renderingContextDataUrl(CoreObject&)
{
    return {};
}

std::string DocumentEnvironment::pngDataUrl(const uint8_t*, int32_t, int32_t)
{
    return {};
}

} // namespace vorel
