/*
 * Gives script four constructible classes whose instances each stand for a native display-list
 * object. A constructor makes the native object, binds it to a new script object of its class and
 * returns that; later property reads and method calls get the native object back from `self`
 * through nativeOf. Each class is made from null-terminated tables on first use and kept in a
 * function-local static, which registration and the constructor share.
 */
#include "rt2/render2d/displaylist/NativeRendererBindings.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/TypedArrayView.h"
#include "rt2/render2d/displaylist/DisplayListObjects.h"

namespace vorel {

namespace {

// Goes with the null setters in the value tables: script can read nativeId but can neither assign
// nor delete it.
constexpr JSPropertyAttributes readOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

// Has the signature of a JavaScriptCore property getter, so each class's table names its own
// instantiation directly. Reads as undefined when `self` yields no native T.
template <typename T> JSValueRef getNativeId(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef*)
{
    T* object = nativeOf<T>(self);
    return object ? JSValueMakeNumber(ctx, double(object->nativeId())) : JSValueMakeUndefined(ctx);
}

// Either table may be null for a class without such members. The finalizer is set here for every
// class, so the collector reports each dead script object to finalizeScriptObject. The caller owns
// the returned class reference; the statics below keep theirs for the life of the process.
JSClassRef makeClass(const char* name, const JSStaticValue* values, const JSStaticFunction* functions)
{
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = name;
    definition.staticValues = values;
    definition.staticFunctions = functions;
    definition.finalize = finalizeScriptObject;
    return JSClassCreate(&definition);
}

// Binds a new script object of `jsClass` to `object`; the script object's
// binding keeps it, so the creation reference goes with `object`.
template <typename T> JSObjectRef bind(JSContextRef ctx, JSClassRef jsClass, ObjectRef<T> object)
{
    bindNewScriptObject(ctx, jsClass, object.get());
    return object->scriptObject();
}

// The all-null row ends the table: JavaScriptCore reads entries up to the first null name, so new
// ones go above it.
const JSStaticValue nrNodeValues[] = {
    { "nativeId", getNativeId<NrNode>, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};

JSClassRef nrNodeClass()
{
    // Made once, then reused: a JSClassRef belongs to no single context, so a later registration
    // gets the same class.
    static JSClassRef jsClass = makeClass("NrNode", nrNodeValues, nullptr);
    return jsClass;
}

JSObjectRef constructNrNode(JSContextRef ctx, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    // The only constructor here that reads a script argument; the other three ignore theirs.
    return bind(ctx, nrNodeClass(), NrNode::create(Arguments(ctx, argc, argv).int32(0)));
}

JSValueRef addCompressTextureData(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    // Without a native object behind `self` the arguments are not even read, and script gets
    // undefined just as after a successful call.
    if (NativeBitmapData* bitmapData = nativeOf<NativeBitmapData>(self)) {
        const Arguments args(ctx, argc, argv);
        const TypedArrayView bytes = args.view(0);
        bitmapData->addCompressTextureData(
            bytes.data(), bytes.byteLength(), args.int32(1), args.int32(2), args.int32(3), args.int32(4));
    }
    return JSValueMakeUndefined(ctx);
}

const JSStaticValue bitmapDataValues[] = {
    { "nativeId", getNativeId<NativeBitmapData>, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};

// Unlike nativeId, the method carries no restricting attributes, so script may replace it.
const JSStaticFunction bitmapDataFunctions[] = {
    { "addCompressTextureData", addCompressTextureData, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

JSClassRef bitmapDataClass()
{
    static JSClassRef jsClass = makeClass("NativeBitmapData", bitmapDataValues, bitmapDataFunctions);
    return jsClass;
}

JSObjectRef constructBitmapData(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    return bind(ctx, bitmapDataClass(), NativeBitmapData::create());
}

JSValueRef setFilterData(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    if (NativeFilter* filter = nativeOf<NativeFilter>(self)) {
        const Arguments args(ctx, argc, argv);
        // The three strings are passed on by position, in the order script gave them.
        filter->setFilterData(args.string(0), args.string(1), args.string(2));
    }
    return JSValueMakeUndefined(ctx);
}

const JSStaticValue filterValues[] = {
    { "nativeId", getNativeId<NativeFilter>, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};

const JSStaticFunction filterFunctions[] = {
    { "setFilterData", setFilterData, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

JSClassRef filterClass()
{
    static JSClassRef jsClass = makeClass("NativeFilter", filterValues, filterFunctions);
    return jsClass;
}

JSObjectRef constructFilter(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    return bind(ctx, filterClass(), NativeFilter::create());
}

const JSStaticValue renderBufferValues[] = {
    { "nativeId", getNativeId<NativeRenderBuffer>, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};

JSClassRef renderBufferClass()
{
    static JSClassRef jsClass = makeClass("NativeRenderBuffer", renderBufferValues, nullptr);
    // With no function table, nativeId is all that the class itself defines.
    return jsClass;
}

JSObjectRef constructRenderBuffer(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    return bind(ctx, renderBufferClass(), NativeRenderBuffer::create());
}

} // namespace

void registerNativeRendererBindings(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Each call must pair a class with the constructor that binds to that same class; otherwise
    // the installed constructor would return objects of another class.
    installJSConstructor(ctx, target, nrNodeClass(), "NrNode", constructNrNode);
    installJSConstructor(ctx, target, bitmapDataClass(), "NativeBitmapData", constructBitmapData);
    installJSConstructor(ctx, target, filterClass(), "NativeFilter", constructFilter);
    installJSConstructor(ctx, target, renderBufferClass(), "NativeRenderBuffer", constructRenderBuffer);
}

} // namespace vorel
