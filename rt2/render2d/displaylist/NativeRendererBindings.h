// The display list's script classes "NrNode", "NativeBitmapData",
// "NativeFilter" and "NativeRenderBuffer" (DisplayListObjects.h).
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

// Installs the four constructors on `target` (vorel_native).
void registerNativeRendererBindings(JSContextRef ctx, JSObjectRef target);

} // namespace vorel
