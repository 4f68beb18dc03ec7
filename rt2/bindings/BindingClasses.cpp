// Constructors and function tables, made the same way for every binding.
#include "rt2/bindings/BindingClasses.h"

#include "rt2/bindings/BindingProperties.h"

namespace vorel {

JSConstructor makeJSConstructor(
    JSContextRef ctx, JSClassRef jsClass, const char* name, JSObjectCallAsConstructorCallback construct)
{
    JSConstructor result;
    result.constructor = JSObjectMakeConstructor(ctx, jsClass, construct);
    result.name = JSString(name);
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
