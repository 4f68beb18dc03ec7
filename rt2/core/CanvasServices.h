// CanvasServices: canvases, fonts and images for vorel_native: the canvas
// element of the page document, font registration and text measuring, PNG
// data URLs and saving an image to the photo album.
// RuntimeServices::canvasServices() hands it out.
// REQUIRES: main thread only, inside a script call.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/TypedArrayView.h"
#include "rt2/core/HTMLCanvasElement.h"

#include <cstdint>
#include <string>

namespace vorel {

class NativeContext;

class CanvasServices {
public:
    CanvasServices() = default;
    virtual ~CanvasServices() = default;
    CanvasServices(const CanvasServices&) = delete;
    CanvasServices& operator=(const CanvasServices&) = delete;

    // A new canvas element of 300 x 150 with its creation reference; null
    // without the document support.
    virtual ObjectRef<HTMLCanvasElement> createCanvasElement(NativeContext& context) = 0;
    // Registers the font file at `diskPath`; its family name, empty on failure.
    virtual std::string registerFontFile(const std::string& diskPath) = 0;
    // The height of `text` in `font` (a font file or family) at `size`.
    virtual double getTextHeight(const std::string& font, const std::string& text, float size, bool bold, bool italic)
        = 0;
    // A PNG data URL of `width` x `height` RGBA pixels.
    virtual std::string toDataUrl(const TypedArrayView& pixels, int32_t width, int32_t height) = 0;
    // Saves the image of `dataUrl` to the photo album under `name`.
    virtual void saveToFile(const std::string& dataUrl, const std::string& name) = 0;
};

} // namespace vorel
