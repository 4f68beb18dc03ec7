// HTMLCanvasElement: the canvas element behind a script canvas, as the runtime
// context and vorel_native use it: the main-canvas and in-document marks and
// the rendering context it hands out. The element itself (size, its script
// class, the 2D and WebGL contexts it makes) comes with the document support,
// which makes it through CanvasServices::createCanvasElement. It is the
// RenderingCanvas of the contexts it makes.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/core/RenderingCanvas.h"

#include <cstdint>

namespace vorel {

class HTMLCanvasElement : public RenderingCanvas {
public:
    // The canvas's rendering context of `kind` (0 2D, 1 WebGL; `attributeBits`
    // 1 alpha, 2 antialias, 4 depth, 8 stencil), made on first use, with one
    // reference for the caller; null when the canvas has a context of another
    // kind or the kind is unknown.
    virtual ObjectRef<CoreObject> getContext(int32_t kind, uint32_t attributeBits) = 0;
    // The canvas joins the document: it may become the main canvas. The frame
    // loop puts a main canvas that is not yet in the document there.
    virtual void onAddToDocument() = 0;

    bool isMainCanvas() const final { return m_isMainCanvas; }
    void setMainCanvas(bool isMain)
    {
        m_isMainCanvas = isMain;
        mainCanvasChanged();
    }
    bool isInDocument() const { return m_inDocument; }
    void setInDocument(bool inDocument) { m_inDocument = inDocument; }

protected:
    HTMLCanvasElement() = default;

    // The canvas became, or stopped being, the main canvas.
    virtual void mainCanvasChanged() { }

private:
    bool m_isMainCanvas { false };
    bool m_inDocument { false };
};

} // namespace vorel
