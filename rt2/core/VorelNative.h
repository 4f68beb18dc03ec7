// The vorel_native object: the global plain object through which the built-in
// scripts (and games that use it directly) reach the runtime. Its 85 native
// functions cover system and device queries, script loading, screen and canvas
// layout, network, files and storage, timers, logging, the host bridge and the
// native display list; the engine's set-up adds its properties and the binding
// groups their classes.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>

namespace vorel {

// Rows in the table of native functions.
inline constexpr size_t vorelNativeFunctionCount = 85;

// Makes the object, installs the functions in their table order and sets it
// as the global property "vorel_native". Returns the object (null when it
// could not be set).
JSObjectRef installVorelNative(JSContextRef ctx);

} // namespace vorel
