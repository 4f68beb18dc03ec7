// Native objects and their JS wrappers. One retain per fresh wrapper and one
// sweep of a short list per presented frame replace protecting every wrapper
// for its whole life; the bound set lets teardown find every object that still
// refers to the dying context.
//
// A wrapper's private data is a slot that holds its object. Slots live for the
// process (freed ones are reused), so reading one is always safe: a binding
// call tells our private data from anyone else's by the slot blocks' address
// ranges, a few comparisons, instead of a lookup in the bound set; and a stale
// slot (the engine finalizes each class of a chain with the same private
// data, after the first call let go of the object) holds no object.
#include "rt2/bindings/CoreObject.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/ObjectRef.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

// Exported by JavaScriptCore but declared in none of its installed headers.
// A weak handle answers null once a collection found its object dead, before
// the object is swept and finalized.
extern "C" {
void JSReportExtraMemoryCost(JSContextRef ctx, size_t size);
vorel::WeakScriptObject* JSWeakCreate(JSContextGroupRef group, JSObjectRef object);
void JSWeakRelease(JSContextGroupRef group, vorel::WeakScriptObject* weak);
JSObjectRef JSWeakGetObject(vorel::WeakScriptObject* weak);
}

namespace vorel {

struct WrapperSlot {
    CoreObject* object { nullptr };
};

namespace {

constexpr uint32_t handOverFrames = 5;

// Blocks of slots, each twice the size of the one before, never freed.
class WrapperSlots {
public:
    WrapperSlot* take(CoreObject* object)
    {
        if (m_free.empty())
            grow();
        WrapperSlot* slot = m_free.back();
        m_free.pop_back();
        slot->object = object;
        return slot;
    }
    void give(WrapperSlot* slot)
    {
        slot->object = nullptr;
        m_free.push_back(slot);
    }
    // The slot at `data`, or null when `data` is not one.
    WrapperSlot* find(void* data) const
    {
        const auto at = reinterpret_cast<uintptr_t>(data);
        for (const Block& block : m_blocks) {
            const auto first = reinterpret_cast<uintptr_t>(block.slots.get());
            if (at >= first && at < first + block.count * sizeof(WrapperSlot))
                return (at - first) % sizeof(WrapperSlot) ? nullptr : static_cast<WrapperSlot*>(data);
        }
        return nullptr;
    }

private:
    struct Block {
        std::unique_ptr<WrapperSlot[]> slots;
        size_t count;
    };
    void grow()
    {
        const size_t count = m_blocks.empty() ? 1024 : m_blocks.back().count * 2;
        m_free.reserve(m_free.size() + count);
        Block& block = m_blocks.emplace_back(Block { std::make_unique<WrapperSlot[]>(count), count });
        for (size_t i = count; i-- > 0;)
            m_free.push_back(&block.slots[i]);
    }
    std::vector<Block> m_blocks;
    std::vector<WrapperSlot*> m_free;
};

struct ObjectLists {
    ObjectLists() { bound.max_load_factor(1.0f); }
    std::unordered_set<CoreObject*> bound;
    std::vector<CoreObject*> handedOver;
    // Collected wrappers' objects whose binding reference waits for a safe point.
    std::vector<CoreObject*> collected;
    WrapperSlots slots;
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
    VOREL_ASSERT_MAIN_THREAD();
    ref();
    // Protecting a JS object that a collection found dead would keep a cell
    // the engine is about to free: it is dropped instead, and the pin waits
    // for the next JS object.
    if (!m_pinCount && liveScriptObject())
        JSValueProtect(m_scriptContext, m_scriptObject);
    ++m_pinCount;
}

void CoreObject::release()
{
    VOREL_ASSERT_MAIN_THREAD();
    VOREL_ASSERT(m_pinCount > 0 && "release() without a matching retain(); hold objects through ScriptRef");
    if (!--m_pinCount && m_scriptObject)
        JSValueUnprotect(m_scriptContext, m_scriptObject);
    deref();
}

// The JS object's private data (when it has private storage) becomes the slot
// that holds this object, whatever it was made with.
void CoreObject::bindScriptObject(JSContextRef ctx, JSObjectRef jsObject)
{
    VOREL_ASSERT_MAIN_THREAD();
    VOREL_ASSERT(!m_scriptObject && "bindScriptObject() on a bound object; use bindNewScriptObject()");
    // Before the binding: the report may start a collection, which finds the
    // new JS object on the stack (it is used below), not in this object.
    if (const size_t bytes = std::exchange(m_unreportedBytes, 0))
        JSReportExtraMemoryCost(ctx, bytes);
    auto& state = lists();
    state.bound.insert(this);
    m_slot = state.slots.take(this);
    // An object without private storage (a plain script object) keeps none.
    if (!JSObjectSetPrivate(jsObject, m_slot)) {
        state.slots.give(m_slot);
        m_slot = nullptr;
    }
    m_scriptObject = jsObject;
    m_scriptContext = JSContextGetGlobalContext(ctx);
    m_weak = JSWeakCreate(JSContextGetGroup(ctx), jsObject);
    ref();
    if (m_pinCount > 0)
        JSValueProtect(m_scriptContext, m_scriptObject);
}

void CoreObject::reportExtraMemory(size_t bytes)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_scriptObject)
        JSReportExtraMemoryCost(m_scriptContext, bytes);
    else
        m_unreportedBytes += bytes;
}

JSObjectRef CoreObject::liveScriptObject()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A pinned JS object is protected, so alive; a held one is not ours to judge.
    if (m_scriptObject && m_weak && !m_pinCount && !JSWeakGetObject(m_weak)) {
        unbind(true); // its last step may delete this object
        return nullptr;
    }
    return m_scriptObject;
}

void CoreObject::unbindScriptObject()
{
    VOREL_ASSERT_MAIN_THREAD();
    unbind(false);
}

void CoreObject::unbind(bool finalizing)
{
    if (!m_scriptObject)
        return;
    auto& state = lists();
    // The object's own record of its slot, not the wrapper's private data: at
    // teardown the wrapper may be one the engine has already given up on and
    // not yet swept, whose private data it no longer answers for. The slot
    // then holds no object when the engine finally finalizes the wrapper.
    if (m_slot) {
        state.slots.give(m_slot);
        m_slot = nullptr;
    }
    // Only a pinned wrapper is sure to be alive.
    if (!finalizing && m_pinCount > 0)
        JSValueUnprotect(m_scriptContext, m_scriptObject);
    if (m_weak)
        JSWeakRelease(JSContextGetGroup(m_scriptContext), std::exchange(m_weak, nullptr));
    m_scriptObject = nullptr;
    m_scriptContext = nullptr;
    scriptObjectUnbound();
    if (removeHandOver(this))
        release(); // cannot delete: the binding's reference is still held
    state.bound.erase(this);
    if (finalizing && releasesAfterCollection())
        state.collected.push_back(this); // keeps the binding's reference until then
    else
        deref(); // the binding's reference
}

void bindNewScriptObject(JSContextRef ctx, JSClassRef jsClass, CoreObject* object)
{
    if (!object || object->scriptObject())
        return;
    object->bindScriptObject(ctx, JSObjectMake(ctx, jsClass, nullptr));
}

void finalizeScriptObject(JSObjectRef jsObject)
{
    // The engine calls this once for each class in the JS object's class
    // chain, every time with the same private data. Only the first call finds
    // the object bound to it; by the later ones the object may be gone, and
    // its slot holds none.
    if (CoreObject* object = coreObjectOf(jsObject))
        object->unbind(true);
}

JSValueRef coreObjectToJSValue(JSContextRef ctx, CoreObject* object)
{
    if (!object)
        return nullptr;
    auto& state = lists();
    // Dropping a dead JS object may let go of the last reference.
    const ObjectRef<CoreObject> protector(object);
    if (!object->liveScriptObject()) {
        object->createScriptObject(ctx);
        if (object->m_scriptObject && object->pinsOnHandOver()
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
    const WrapperSlot* slot = lists().slots.find(JSObjectGetPrivate(jsObject));
    if (!slot || !slot->object || slot->object->scriptObject() != jsObject)
        return nullptr;
    return slot->object;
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

void releaseCollectedObjects()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A teardown may let go of more such objects (a context's own objects):
    // the list is taken until it stays empty.
    auto& collected = lists().collected;
    while (!collected.empty()) {
        std::vector<CoreObject*> pending;
        pending.swap(collected);
        for (CoreObject* object : pending)
            object->deref();
    }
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

size_t collectedObjectCount()
{
    return lists().collected.size();
}

} // namespace vorel
