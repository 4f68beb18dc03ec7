// The script class "NativeAudio": `new vorel_native.NativeAudio()` makes a
// sound object whose methods and properties reach NativeAudio.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

JSClassRef nativeAudioClass();
// Installs the constructor on `target` under "NativeAudio".
void registerNativeAudioBinding(JSContextRef ctx, JSObjectRef target);

} // namespace vorel
