// Constructors and function tables, made the same way for every binding.
#include "rt2/bindings/BindingClasses.h"

#include "rt2/bindings/BindingProperties.h"

#include <iterator>

namespace vorel {

namespace {

// Defines `name` on `object` the way JavaScript defines a class's own
// properties: not enumerable, configurable. The engine's property setter
// turns a name that the prototype chain already has (Object.prototype's
// constructor) into an ordinary enumerable property, so this goes through
// Object.defineProperty.
void defineHiddenProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value, bool writable)
{
    JSObjectRef objectConstructor
        = jsObjectOrNull(ctx, getJSPropertyByName(ctx, JSContextGetGlobalObject(ctx), "Object"));
    JSObjectRef define = objectConstructor
        ? jsObjectOrNull(ctx, getJSPropertyByName(ctx, objectConstructor, "defineProperty"))
        : nullptr;
    if (!define)
        return;
    JSObjectRef descriptor = makePlainJSObject(ctx);
    setJSPropertyByName(ctx, descriptor, "value", value);
    setJSPropertyByName(ctx, descriptor, "writable", JSValueMakeBoolean(ctx, writable));
    setJSPropertyByName(ctx, descriptor, "configurable", JSValueMakeBoolean(ctx, true));
    const JSValueRef arguments[] = { object, makeJSStringValue(ctx, name), descriptor };
    callJSFunction(ctx, define, objectConstructor, std::size(arguments), arguments);
}

// What a class's constructor has in JavaScript and the engine's constructor
// object lacks: its name, and the prototype's way back to it. Engines tell
// plain option objects from everything else by `x.constructor === Object`,
// so without it every native object looks plain.
void linkConstructor(JSContextRef ctx, JSObjectRef constructor, JSStringRef name)
{
    defineHiddenProperty(ctx, constructor, "name", JSValueMakeString(ctx, name), false);
    JSObjectRef prototype = jsObjectOrNull(ctx, getJSProperty(ctx, constructor, ScriptPropertyNameId::Prototype));
    if (prototype)
        defineHiddenProperty(ctx, prototype, "constructor", constructor, true);
}

} // namespace

JSConstructor makeJSConstructor(
    JSContextRef ctx, JSClassRef jsClass, const char* name, JSObjectCallAsConstructorCallback construct)
{
    JSConstructor result;
    result.constructor = JSObjectMakeConstructor(ctx, jsClass, construct);
    result.name = JSString(name);
    linkConstructor(ctx, result.constructor, result.name.get());
    return result;
}

void installJSConstructor(JSContextRef ctx, JSObjectRef target, JSClassRef jsClass, const char* name,
    JSObjectCallAsConstructorCallback construct)
{
    const JSConstructor constructor = makeJSConstructor(ctx, jsClass, name, construct);
    setJSProperty(ctx, target, constructor.name.get(), constructor.constructor);
}

JSObjectRef throwNotConstructor(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef* exception)
{
    if (exception)
        *exception = makeJSStringValue(ctx, "TypeError: function is not a constructor");
    return nullptr;
}

void installJSFunctions(JSContextRef ctx, JSObjectRef object, const JSFunctionEntry* table, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const JSString name(table[i].name);
        JSObjectRef function = JSObjectMakeFunctionWithCallback(ctx, name.get(), table[i].callback);
        setJSProperty(ctx, object, name.get(), function);
    }
}

} // namespace vorel
