// Holders are registered by value (so one script value maps to one holder) and
// linked into a list of the live ones (so teardown can let go of every value
// before the context dies).
#include "rt2/bindings/JSValueHolder.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/bindings/ScriptValueEncoding.h"

#include <unordered_map>

namespace vorel {

namespace {

// One process-wide record of the holders, updated by the constructor, reset() and the destructor.
// The registry lists holders that still hold a value, while the linked list and the count cover
// every holder until its destructor runs, so a holder that was reset is missing from the first but
// present in the others.
struct HolderLists {
    HolderLists() { registry.max_load_factor(1.0f); }
    std::unordered_map<JSValueRef, JSValueHolder*> registry;
    JSValueHolder* newest { nullptr };
    size_t live { 0 };
};

HolderLists& holders()
{
    static HolderLists* instance = new HolderLists; // lives for the process, never destroyed
    return *instance;
}

// Adds no reference to the holder it returns; callers wrap the pointer in an ObjectRef before
// handing it out.
JSValueHolder* registeredHolder(JSValueRef value)
{
    auto& registry = holders().registry;
    auto it = registry.find(value);
    return it == registry.end() ? nullptr : it->second;
}

} // namespace

// REQUIRES: no holder is registered for the value, because the registry entry is overwritten
// without a check. The conversion functions below look the value up before they call create().
JSValueHolder::JSValueHolder(JSContextRef ctx, JSObjectRef value)
{
    auto& lists = holders();
    // The global context is kept, not the context of the current call, because reset() needs it
    // much later to unprotect the value.
    setHeldScriptObject(JSContextGetGlobalContext(ctx), value);
    setPinCount(1);
    JSValueProtect(scriptContext(), value);
    lists.registry[value] = this;
    m_next = lists.newest;
    if (m_next)
        m_next->m_previous = this;
    lists.newest = this;
    ++lists.live;
}

JSValueHolder::~JSValueHolder()
{
    // Does nothing if teardown has already reset the holder; the unlinking below is still needed
    // then, since reset() leaves the list alone.
    reset();
    setPinCount(0);
    auto& lists = holders();
    // A holder without a previous neighbour is the head. With C, B, A listed newest first,
    // destroying C makes B the newest, while destroying B joins C to A.
    if (m_previous)
        m_previous->m_next = m_next;
    else
        lists.newest = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    --lists.live;
}

void JSValueHolder::reset()
{
    VOREL_ASSERT_MAIN_THREAD();
    JSObjectRef value = scriptObject();
    if (!value)
        return;
    // The context and value are copied out first because setHeldScriptObject() clears them, and
    // both are still needed for the unprotect call.
    JSGlobalContextRef context = scriptContext();
    holders().registry.erase(value);
    setHeldScriptObject(nullptr, nullptr);
    JSValueUnprotect(context, value);
}

ObjectRef<JSObjectHolder> JSObjectHolder::create(JSContextRef ctx, JSObjectRef object)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Adopt takes over the reference the new holder starts with; adding another would leave one
    // that nobody drops.
    return ObjectRef<JSObjectHolder>(Adopt, new JSObjectHolder(ctx, object));
}

ObjectRef<JSFunctionHolder> JSFunctionHolder::create(JSContextRef ctx, JSObjectRef function)
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<JSFunctionHolder>(Adopt, new JSFunctionHolder(ctx, function));
}

ScriptValue JSFunctionHolder::invoke(
    ScriptValueType resultType, CoreObject* thisObject, size_t count, const ScriptValue* arguments)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSObjectRef function = scriptObject();
    if (!function)
        return ScriptValue::undefined();
    // Keeps the holder alive should the call drop the last reference to it.
    ObjectRef<JSFunctionHolder> protector(this);
    JSGlobalContextRef ctx = scriptContext();
    JSValueArray values(ctx, count, arguments);
    JSValueRef self = thisObject ? coreObjectToJSValue(ctx, thisObject) : nullptr;
    // A null `self` makes the engine use the global object as `this`.
    JSObjectRef selfObject = self && jsValueIsObject(ctx, self) ? const_cast<JSObjectRef>(self) : nullptr;
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(ctx, function, selfObject, count, values.data(), &exception);
    if (exception) {
        reportScriptException(ctx, exception);
        return emptyScriptValue(resultType);
    }
    // The caller wants no result, so whatever the function returned is dropped unconverted.
    if (resultType == ScriptValueType::Undefined)
        return ScriptValue::undefined();
    return jsValueToScriptValueAs(ctx, result, resultType);
}

ObjectRef<CoreObject> jsValueToCoreObject(JSContextRef ctx, JSValueRef value)
{
    if (!jsValueIsObject(ctx, value))
        return {};
    auto* object = const_cast<JSObjectRef>(value);
    // Comes before the registry lookup, so a script object that wraps a native one yields that
    // native object and never gets a holder.
    if (CoreObject* bound = coreObjectOf(object))
        return ObjectRef<CoreObject>(bound);
    if (JSValueHolder* holder = registeredHolder(value))
        return ObjectRef<CoreObject>(holder);
    // Functions are objects too, so this test must precede the plain object case.
    if (JSObjectIsFunction(ctx, object))
        return JSFunctionHolder::create(ctx, object);
    return JSObjectHolder::create(ctx, object);
}

ObjectRef<JSFunctionHolder> jsFunctionToCoreObject(JSContextRef ctx, JSValueRef value)
{
    if (!jsValueIsObject(ctx, value) || !JSObjectIsFunction(ctx, const_cast<JSObjectRef>(value)))
        return {};
    if (JSValueHolder* holder = registeredHolder(value))
        return ObjectRef<JSFunctionHolder>(dynamic_cast<JSFunctionHolder*>(holder));
    return JSFunctionHolder::create(ctx, const_cast<JSObjectRef>(value));
}

void resetAllHolders()
{
    // reset() neither unlinks nor frees a holder, so m_next is still valid after the call.
    for (JSValueHolder* holder = holders().newest; holder; holder = holder->m_next)
        holder->reset();
    holders().registry.clear();
}

// Includes holders that were reset but are still referenced, so the count can stay above zero
// after resetAllHolders().
size_t liveHolderCount()
{
    return holders().live;
}

} // namespace vorel
