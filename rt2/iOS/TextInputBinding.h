// The script class "TextInput": the methods of vorel_native.textInput. Its
// constructor object is installed on vorel_native and cannot be called with
// new; the engine then puts the context's text input in its place.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

JSClassRef textInputClass();
void registerTextInputBinding(JSContextRef ctx, JSObjectRef target);

} // namespace vorel
