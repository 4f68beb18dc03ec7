// The script object `fs` of vorel_native: a plain object with the seventeen
// local file operations (each with a synchronous and an asynchronous form),
// fs.toDiskPath, and the four transfers.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

// Sets the property "fs" of `vorelNative` to a new object holding the 22
// functions.
void registerFsBinding(JSContextRef ctx, JSObjectRef vorelNative);

} // namespace vorel
