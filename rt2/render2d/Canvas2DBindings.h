// The script class "CanvasRenderingContext2D": the face of the native 2D
// context. Every function takes the context behind `this` (none: undefined),
// converts its arguments (numbers to 32-bit floats with NaN as 0, integers,
// flags, texts, typed arrays, native images and canvases), calls one context
// operation and converts its result. Scripts get contexts only from a canvas.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

// The class, made once per process.
JSClassRef canvasRenderingContext2DClass();
// Installs "Image" and then "CanvasRenderingContext2D" (not constructible) on
// `target`, the vorel_native object.
void registerCanvas2DBindings(JSContextRef ctx, JSObjectRef target);

} // namespace vorel
