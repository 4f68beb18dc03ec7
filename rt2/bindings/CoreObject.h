// vorel::CoreObject: the base of every native object that scripts can hold.
//
// An object counts the references of its native owners (ObjectRef), plus one
// while it is bound to a JS object, plus one while it is on the hand-over list.
// Pins (ScriptRef, retain/release) protect its JS object from collection.
// A wrapper made when the object is first handed to a script is pinned until
// 5 presented frames after its last hand-over, so that the script has time to
// store it; from then on only the script's references keep the JS object alive.
// Kinds whose JS objects keep each other alive as the page can reach them
// (pinsOnHandOver false: nodes) take no such pin.
// A kind whose teardown must not run inside the collector (it switches GL
// contexts, which would pull the current one from under the running call)
// says so (releasesAfterCollection): when its JS object is collected, the
// binding's reference goes at the next safe point (releaseCollectedObjects).
// The engine finalizes a JS object when it sweeps it, which may be long after
// a collection found it dead: a weak handle tells such an object from a live
// one, so that it is never handed to a script again (liveScriptObject).
//
// REQUIRES: main thread only; counts, pins and the process-wide lists are not locked.
#pragma once

#include "rt2/base/Assert.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>
#include <cstdint>

namespace vorel {

struct WrapperSlot;
// The engine's weak handle (JSWeakRef), declared in none of its installed headers.
struct WeakScriptObject;

class CoreObject {
public:
    virtual ~CoreObject();
    CoreObject(const CoreObject&) = delete;
    CoreObject& operator=(const CoreObject&) = delete;

    // Makes and binds this object's JS object (bindNewScriptObject with the
    // kind's class). Nothing in the base: such objects are never given a wrapper.
    virtual void createScriptObject(JSContextRef ctx);
    // True for a kind whose last reference must not go inside the collector.
    virtual bool releasesAfterCollection() const { return false; }
    // False for a kind whose JS objects live by their links to each other
    // (nodes): the engine keeps them as long as a script can reach them, and
    // a pin would only keep the ones dropped at once into the collector's
    // old generation.
    virtual bool pinsOnHandOver() const { return true; }
    // The JS object was let go: collected, found dead, or unbound at
    // teardown. May run inside the collector: it touches no JS object and
    // must not let go of the binding's reference.
    virtual void scriptObjectUnbound() { }

    // Native references (ObjectRef). The object is deleted when the last one goes.
    void ref() { ++m_refCount; }
    void deref()
    {
        VOREL_ASSERT(m_refCount > 0 && "deref() without a matching ref(); hold objects through ObjectRef");
        if (!--m_refCount)
            delete this;
    }
    // One pin and one reference (ScriptRef): the JS object stays alive while pinned.
    void retain();
    void release();

    // Binds `jsObject`: its private data becomes a slot that holds this object
    // (a JS object without private storage keeps none), adds the binding's
    // reference and protects the JS object when pinned.
    // REQUIRES: not bound yet.
    void bindScriptObject(JSContextRef ctx, JSObjectRef jsObject);
    // Drops the binding (and a pending hand-over); nothing when unbound. May
    // delete the object when the binding held the last reference.
    void unbindScriptObject();

    // The object now holds `bytes` more of native memory (pixels, a GL
    // context): the collector counts them towards its next collection, so
    // that a page dropping such objects gets them collected even when it makes
    // little script garbage of its own. Before the object has a JS object the
    // bytes wait for its binding.
    void reportExtraMemory(size_t bytes);

    JSObjectRef scriptObject() const { return m_scriptObject; }
    // The bound JS object, or null. One that a collection found dead but the
    // engine has not finalized yet is dropped first, as its finalizer would
    // drop it: a script must never get it back. May delete the object when
    // the binding held the last reference.
    JSObjectRef liveScriptObject();
    JSGlobalContextRef scriptContext() const { return m_scriptContext; }
    int32_t refCount() const { return m_refCount; }
    int32_t pinCount() const { return m_pinCount; }
    uint32_t frameStamp() const { return m_frameStamp; }

protected:
    CoreObject() = default;

    // For holders of plain script values: keeps `object` without binding it
    // (no private data, not in the bound set).
    void setHeldScriptObject(JSGlobalContextRef context, JSObjectRef object)
    {
        m_scriptContext = context;
        m_scriptObject = object;
    }
    void setPinCount(int32_t pins) { m_pinCount = pins; }

private:
    friend void finalizeScriptObject(JSObjectRef);
    friend JSValueRef coreObjectToJSValue(JSContextRef, CoreObject*);

    // `finalizing`: the JS object is being collected or its context torn down,
    // so it is not unprotected. The JS object itself is never touched.
    void unbind(bool finalizing);

    JSObjectRef m_scriptObject { nullptr };
    JSGlobalContextRef m_scriptContext { nullptr };
    // The slot that is the bound wrapper's private data; none when the
    // wrapper has no private storage.
    WrapperSlot* m_slot { nullptr };
    // Answers whether the bound JS object is still alive.
    WeakScriptObject* m_weak { nullptr };
    size_t m_unreportedBytes { 0 };
    int32_t m_refCount { 1 };
    int32_t m_pinCount { 0 };
    uint32_t m_frameStamp { 0 };
};

// Makes a JS object of `jsClass` and binds it to `object` (its private data
// the slot that holds `object`), unless the object already has one.
void bindNewScriptObject(JSContextRef ctx, JSClassRef jsClass, CoreObject* object);
// The finalize callback of every bound JS class.
void finalizeScriptObject(JSObjectRef jsObject);
// The JS value that stands for `object`, making its wrapper on first use.
// Null (no value) for a null object or one whose kind makes no wrapper.
JSValueRef coreObjectToJSValue(JSContextRef ctx, CoreObject* object);
// The bound native object behind `jsObject`, or null when it has none (also
// when its private data is not one of our slots).
CoreObject* coreObjectOf(JSObjectRef jsObject);

// Called by the frame loop after every presented frame: releases the hand-overs
// 5 or more frames old, then advances the frame count.
void releaseHandedOverObjects();
// Releases every pending hand-over (engine set-up and teardown).
void releaseAllHandedOverObjects();
// Presented frames counted since the engine's set-up; the set-up resets it.
uint32_t handOverFrame();
void resetHandOverFrame();
// Drops the binding's reference of every object whose JS object the collector
// took and whose kind releases after collection. Called where no script and
// no GL call runs: by the frame loop after each frame, and at engine teardown.
void releaseCollectedObjects();
// Unbinds every bound object (engine teardown, before the context is released).
void unbindAllScriptObjects();
size_t boundObjectCount();
size_t collectedObjectCount();
size_t handedOverObjectCount();

} // namespace vorel
