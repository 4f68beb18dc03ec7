// DocumentEnvironment: what the page document and its canvas elements reach in
// the rest of the runtime: the character set of a downloaded page, the main
// canvas and the drawing contexts. The base class answers as a runtime without
// graphics does (no main canvas is taken, no context is made, no image is
// encoded); the runtime's implementation and test fakes override it.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"

#include <cstdint>
#include <string>

namespace vorel {

class HTMLCanvasElement;

class DocumentEnvironment {
public:
    DocumentEnvironment() = default;
    virtual ~DocumentEnvironment() = default;
    DocumentEnvironment(const DocumentEnvironment&) = delete;
    DocumentEnvironment& operator=(const DocumentEnvironment&) = delete;

    // The character set recorded for the download of `url`; empty for UTF-8.
    virtual std::string pageCharset(const std::string& url);
    // Makes `canvas` the runtime's main canvas unless there is one already;
    // true when it became the main canvas.
    virtual bool registerMainCanvas(HTMLCanvasElement& canvas);
    // A new drawing context for `canvas`: `kind` 0 2D, 1 WebGL (with the
    // attribute bits 1 alpha, 2 antialias, 4 depth, 8 stencil). Null when this
    // runtime has no context of that kind.
    virtual ObjectRef<CoreObject> createRenderingContext(
        HTMLCanvasElement& canvas, int32_t kind, uint32_t attributeBits);
    // The drawing surface of a context made above becomes width x height.
    virtual void resizeRenderingContext(CoreObject& context, int32_t width, int32_t height);
    // The PNG data URL of a context's drawing.
    virtual std::string renderingContextDataUrl(CoreObject& context);
    // "data:image/png;base64," and the PNG of `width` x `height` RGBA pixels.
    virtual std::string pngDataUrl(const uint8_t* rgba, int32_t width, int32_t height);
};

} // namespace vorel
