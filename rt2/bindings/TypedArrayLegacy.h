// Typed arrays for engines without a typed-array API: bytes move through the
// script-level typed-array constructors and calls. Copies out go as 32-bit words
// through one native call per 16384 words (Function.prototype.apply spreads a
// chunk into the arguments of a native collector), and only the trailing
// 0 to 3 bytes (or arrays under 32 bytes) move one element at a time.
// REQUIRES: main thread only; installed by probeValueEncoding().
#pragma once

#include "rt2/bindings/TypedArray.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>
#include <cstdint>

namespace vorel {

// Tags each typed-array constructor's prototype with its kind and installs the
// hidden collector state on the global object of `ctx`.
void installLegacyTypedArraySupport(JSContextRef ctx);

// The kind tag of `value`; None for non-objects and untagged objects.
TypedArrayKind legacyTypedArrayKind(JSContextRef ctx, JSValueRef value);
// The "byteLength" of `object` when it is a whole number of bytes, else -1.
int64_t legacyTypedArrayByteLength(JSContextRef ctx, JSObjectRef object);
// An owned copy of the bytes of a typed array or ArrayBuffer; empty when the
// array is empty or its views cannot be made.
TypedArrayBytes copyLegacyTypedArray(JSContextRef ctx, JSObjectRef object);
// A new array of `kind` holding a copy of `bytes` bytes of `data`; undefined
// when the kind's constructor is missing.
JSValueRef makeLegacyTypedArray(JSContextRef ctx, TypedArrayKind kind, const void* data, size_t bytes);
// Writes `bytes` bytes of `data` into the existing array `object`.
void writeLegacyTypedArray(JSContextRef ctx, JSObjectRef object, const void* data, size_t bytes);
// `object` itself when it has `kind`; else a new view of `count` elements of
// `kind` over the same memory. Null when the view cannot be made.
JSObjectRef legacyTypedArrayView(JSContextRef ctx, JSObjectRef object, TypedArrayKind kind, double count);

} // namespace vorel
