// RenderingCanvas: what a rendering context needs of the canvas element that
// made it. The document's canvas element implements it; the context counts the
// canvas, so the canvas lives as long as the context (its JS object is the
// script side's to keep).
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"

#include <cstdint>

namespace vorel {

class RenderingContextBase;

class RenderingCanvas : public CoreObject {
public:
    // The runtime's main canvas draws on the screen.
    virtual bool isMainCanvas() const = 0;
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    // Change the canvas size, which resizes its context (RenderingContextBase::resize).
    virtual void setWidth(uint32_t width) = 0;
    virtual void setHeight(uint32_t height) = 0;
    // `context` is going: the canvas forgets it, so that its next getContext
    // makes a new one.
    virtual void contextDestroyed(RenderingContextBase& context) = 0;
    // The rendering context the canvas has made, without making one; null
    // when it has none (or hands out no rendering contexts).
    virtual RenderingContextBase* renderingContext() const { return nullptr; }

protected:
    RenderingCanvas() = default;
};

} // namespace vorel
