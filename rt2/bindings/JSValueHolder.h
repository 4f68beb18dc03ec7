// Holders through which native code keeps script objects and functions that
// scripts handed it (listeners, callbacks). A holder keeps its value protected
// from collection from its creation until reset(); one script value has at most
// one holder at a time, so the same function passed twice gives the same holder.
// The engine's teardown resets every holder (resetAllHolders), after which a
// holder that lives on holds nothing and invoke() gives Undefined.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptValue.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>

namespace vorel {

class JSValueHolder : public CoreObject {
public:
    ~JSValueHolder() override;

    // Unregisters and unprotects the value; the holder then holds nothing.
    virtual void reset();
    bool holdsValue() const { return scriptObject(); }

protected:
    // Starts with the maker's reference and one pin; registers the value.
    JSValueHolder(JSContextRef ctx, JSObjectRef value);

private:
    friend void resetAllHolders();

    JSValueHolder* m_previous { nullptr };
    JSValueHolder* m_next { nullptr };
};

// A plain script object (one without native private data).
class JSObjectHolder final : public JSValueHolder {
public:
    static ObjectRef<JSObjectHolder> create(JSContextRef ctx, JSObjectRef object);

private:
    JSObjectHolder(JSContextRef ctx, JSObjectRef object)
        : JSValueHolder(ctx, object)
    {
    }
};

// A script function that native code calls later.
class JSFunctionHolder final : public JSValueHolder {
public:
    static ObjectRef<JSFunctionHolder> create(JSContextRef ctx, JSObjectRef function);

    // Calls the function with `thisObject`'s JS object as `this` (the global
    // object when null) and the converted arguments. An exception is reported
    // through the engine and gives `resultType`'s empty value; a holder that
    // holds nothing gives Undefined.
    ScriptValue invoke(ScriptValueType resultType, CoreObject* thisObject, size_t count, const ScriptValue* arguments);

private:
    JSFunctionHolder(JSContextRef ctx, JSObjectRef function)
        : JSValueHolder(ctx, function)
    {
    }
};

// The native object that stands for `value`, with one reference for the caller:
// null for a missing value and any non-object; a bound object's own native
// object; else the holder registered for the value, made on first use.
ObjectRef<CoreObject> jsValueToCoreObject(JSContextRef ctx, JSValueRef value);
// The same for functions only; null for any other value.
ObjectRef<JSFunctionHolder> jsFunctionToCoreObject(JSContextRef ctx, JSValueRef value);
// Resets every live holder and empties the registry (engine teardown).
void resetAllHolders();
size_t liveHolderCount();

} // namespace vorel
