// The script class "NativeVideo" (vorel_native.NativeVideo): `new NativeVideo()`
// makes a video on the running player's views.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

JSClassRef nativeVideoClass();
void registerNativeVideoBinding(JSContextRef ctx, JSObjectRef target);

} // namespace vorel
