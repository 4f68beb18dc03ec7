// The binding frame's wrapper: steps 1, 2 and 4 of a script binding written
// once. A body is a plain function that gets the native object behind `this`
// and the arguments, does step 3 and converts the result:
//
//   JSValueRef activeTexture(JSContextRef ctx, WebGLRenderingContext& gl, const Arguments& args)
//   {
//       gl.activeTexture(args.uint32(0));
//       return JSValueMakeUndefined(ctx);
//   }
//   const JSFunctionEntry functions[] = { { "activeTexture", bindingFunction<activeTexture> }, ... };
//
// bindingFunction<body> is the engine's callback: when `this` holds no object
// of the body's kind it returns undefined without calling the body.
// scriptFunction<body> is the same for functions that have no `this` object
// (constructor functions, vorel_native's), bindingGetter<body> for property
// getters. None throws into the engine.
// REQUIRES: main thread only, inside the engine's call.
#pragma once

#include "rt2/bindings/BindingArguments.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>

namespace vorel {

namespace bindingDetail {

template <typename Body> struct NativeOfBody;
template <typename Native> struct NativeOfBody<JSValueRef (*)(JSContextRef, Native&, const Arguments&)> {
    using Type = Native;
};
template <typename Native> struct NativeOfBody<JSValueRef (*)(JSContextRef, Native&)> {
    using Type = Native;
};

} // namespace bindingDetail

template <auto body>
JSValueRef bindingFunction(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    using Native = typename bindingDetail::NativeOfBody<decltype(body)>::Type;
    Native* native = nativeOf<Native>(self);
    if (!native)
        return JSValueMakeUndefined(ctx);
    return body(ctx, *native, Arguments(ctx, argc, argv));
}

template <JSValueRef (*body)(JSContextRef, const Arguments&)>
JSValueRef scriptFunction(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    return body(ctx, Arguments(ctx, argc, argv));
}

template <auto body> JSValueRef bindingGetter(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef*)
{
    using Native = typename bindingDetail::NativeOfBody<decltype(body)>::Type;
    Native* native = nativeOf<Native>(self);
    if (!native)
        return JSValueMakeUndefined(ctx);
    return body(ctx, *native);
}

} // namespace vorel
