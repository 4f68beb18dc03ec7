// The script class "Image": a native Image per script object, with its size,
// id and load methods.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

// The class, made once per process.
JSClassRef imageClass();
// Installs the class's constructor on `target` under "Image".
void registerImageBinding(JSContextRef ctx, JSObjectRef target);

} // namespace vorel
