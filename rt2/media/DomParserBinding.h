// The script class "DomParser": the document's methods for the window/document
// shim (queries, write, createElement).
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

// The class, made once per process.
JSClassRef domParserClass();
// Installs the class's constructor on `target` under "DomParser".
void registerDomParserBinding(JSContextRef ctx, JSObjectRef target);

} // namespace vorel
