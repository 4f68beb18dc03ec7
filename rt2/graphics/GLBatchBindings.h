// The script classes of the GL batch stream: "GLBatch", which scripts make
// with `new` and whose functions run streams and answer the calls that need a
// result at once, and "BatchObject", which only nativeCreateBatchObj hands out.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"

#include <JavaScriptCore/JavaScript.h>
#include <vector>

namespace vorel {

struct GLActiveInfo;

// The classes, made once per process.
JSClassRef glBatchScriptClass();
JSClassRef batchObjectScriptClass();
// Installs the constructors of "BatchObject" and "GLBatch" on `target`.
void registerGLBatchBindings(JSContextRef ctx, JSObjectRef target);

// {name, size, type}: what getActiveAttrib and getActiveUniform answer.
JSValueRef makeActiveInfo(JSContextRef ctx, const GLActiveInfo& info);

// A JS array of 2n values: object i's JS object, then numbers[i], for each i.
// The JS objects take over: the list's references are dropped. Prints
// "Failed to make array." and reports the exception when the engine refuses.
JSValueRef makeJSObjectNumberArray(
    JSContextRef ctx, std::vector<ObjectRef<CoreObject>> objects, const std::vector<double>& numbers);

} // namespace vorel
