// Native objects and their JS wrappers. One retain per fresh wrapper and one
// sweep of a short list per presented frame replace protecting every wrapper
// for its whole life; the bound set lets teardown find every object that still
// refers to the dying context, and lets bindings tell our private data apart
// from anyone else's.
#include "rt2/bindings/CoreObject.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace vorel {

namespace {

constexpr uint32_t handOverFrames = 5;

struct ObjectLists {
    ObjectLists() { bound.max_load_factor(1.0f); }
    std::unordered_set<CoreObject*> bound;
    std::vector<CoreObject*> handedOver;
    uint32_t frame { 0 };
};

ObjectLists& lists()
{
    static ObjectLists* instance = new ObjectLists; // lives for the process, never destroyed
    return *instance;
}

bool removeHandOver(CoreObject* object)
{
    auto& handedOver = lists().handedOver;
    auto it = std::find(handedOver.begin(), handedOver.end(), object);
    if (it == handedOver.end())
        return false;
    *it = handedOver.back();
    handedOver.pop_back();
    return true;
}

} // namespace

CoreObject::~CoreObject()
{
    VOREL_ASSERT(!lists().bound.count(this) && "a bound object was deleted; the binding holds a reference");
}

void CoreObject::createScriptObject(JSContextRef) { }

void CoreObject::retain()
{
    if (!m_pinCount++ && m_scriptObject)
        JSValueProtect(m_scriptContext, m_scriptObject);
    ref();
}

void CoreObject::release()
{
    VOREL_ASSERT(m_pinCount > 0 && "release() without a matching retain(); hold objects through ScriptRef");
    if (!--m_pinCount && m_scriptObject)
        JSValueUnprotect(m_scriptContext, m_scriptObject);
    deref();
}

void CoreObject::bindScriptObject(JSContextRef ctx, JSObjectRef jsObject)
{
    VOREL_ASSERT(!m_scriptObject && "bindScriptObject() on a bound object; use bindNewScriptObject()");
    m_scriptObject = jsObject;
    m_scriptContext = JSContextGetGlobalContext(ctx);
    ref();
    if (m_pinCount > 0)
        JSValueProtect(m_scriptContext, m_scriptObject);
    lists().bound.insert(this);
}

void CoreObject::unbindScriptObject()
{
    unbind(false);
}

void CoreObject::unbind(bool finalizing)
{
    if (!m_scriptObject)
        return;
    if (!finalizing) {
        JSObjectSetPrivate(m_scriptObject, nullptr);
        if (m_pinCount > 0)
            JSValueUnprotect(m_scriptContext, m_scriptObject);
    }
    m_scriptObject = nullptr;
    m_scriptContext = nullptr;
    if (removeHandOver(this))
        release(); // cannot delete: the binding's reference is still held
    lists().bound.erase(this);
    deref(); // the binding's reference
}

void bindNewScriptObject(JSContextRef ctx, JSClassRef jsClass, CoreObject* object)
{
    if (!object || object->scriptObject())
        return;
    object->bindScriptObject(ctx, JSObjectMake(ctx, jsClass, object));
}

void finalizeScriptObject(JSObjectRef jsObject)
{
    // The engine calls this once for each class in the JS object's class
    // chain, every time with the same private data. Only the first call finds
    // the object bound to it; by the later ones the object may be gone, so
    // the private data is looked up in the bound set, never dereferenced.
    if (CoreObject* object = coreObjectOf(jsObject))
        object->unbind(true);
}

JSValueRef coreObjectToJSValue(JSContextRef ctx, CoreObject* object)
{
    if (!object)
        return nullptr;
    auto& state = lists();
    if (!object->m_scriptObject) {
        object->createScriptObject(ctx);
        if (object->m_scriptObject
            && std::find(state.handedOver.begin(), state.handedOver.end(), object) == state.handedOver.end()) {
            object->retain();
            state.handedOver.push_back(object);
        }
    }
    object->m_frameStamp = state.frame;
    return object->m_scriptObject;
}

CoreObject* coreObjectOf(JSObjectRef jsObject)
{
    auto* object = static_cast<CoreObject*>(JSObjectGetPrivate(jsObject));
    if (!object || !lists().bound.count(object) || object->scriptObject() != jsObject)
        return nullptr;
    return object;
}

void releaseHandedOverObjects()
{
    auto& state = lists();
    if (!state.handedOver.empty()) {
        std::vector<CoreObject*> pending;
        pending.swap(state.handedOver);
        for (CoreObject* object : pending) {
            if (state.frame - object->frameStamp() < handOverFrames)
                state.handedOver.push_back(object);
            else
                object->release();
        }
    }
    ++state.frame;
}

void releaseAllHandedOverObjects()
{
    std::vector<CoreObject*> pending;
    pending.swap(lists().handedOver);
    for (CoreObject* object : pending)
        object->release();
}

uint32_t handOverFrame()
{
    return lists().frame;
}

void resetHandOverFrame()
{
    lists().frame = 0;
}

void unbindAllScriptObjects()
{
    auto& bound = lists().bound;
    while (!bound.empty())
        (*bound.begin())->unbindScriptObject();
}

size_t boundObjectCount()
{
    return lists().bound.size();
}

size_t handedOverObjectCount()
{
    return lists().handedOver.size();
}

} // namespace vorel
