// The script classes of the node wrappers: "Node", "Text", "HTMLElement" and
// the element kinds, a chain whose constructors the shim copies to the window
// and whose prototypes it extends.
// REQUIRES: main thread only.
#pragma once

#include "rt2/media/Node.h"

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

// The class of a wrapper of `kind`; the classes are made once per process.
JSClassRef domNodeClass(NodeKind kind);
// Installs every class's constructor on `target` under its class name.
void registerDomNodeBindings(JSContextRef ctx, JSObjectRef target);

} // namespace vorel
