#include "ScriptTestContext.h"
#include "TestObject.h"

#include "rt2/bindings/ScriptRef.h"

#include <cstring>
#include <new>
#include <vector>

using namespace vorel;

namespace {

class CoreObjects : public test::ScriptTest {
protected:
    // Set when the test's object is deleted. Not the test's own: an object
    // its wrapper still holds is deleted at teardown, after the test returned.
    bool destroyed = false;

    // Presents frames until the hand-over frame count reaches `frame`.
    void presentUntil(uint32_t frame)
    {
        while (handOverFrame() < frame)
            releaseHandedOverObjects();
    }
    // Collects until `done` holds, a few times at most: the collector scans the
    // stack conservatively, so a stale slot may keep an object for one round.
    void collectUntil(const bool& done)
    {
        for (int round = 0; round < 10 && !done; ++round) {
            clobberStack();
            JSGarbageCollect(ctx());
            JSSynchronousGarbageCollectForDebugging(ctx());
        }
    }

    __attribute__((noinline)) static void clobberStack()
    {
        volatile char junk[16384];
        for (char& c : const_cast<char(&)[16384]>(junk))
            c = 0;
    }
};

TEST_F(CoreObjects, WrapperLifeFollowsTheHandOverSchedule)
{
    auto object = test::TestObject::create();
    presentUntil(10); // hand over in frame N = 10
    ASSERT_NE(nullptr, coreObjectToJSValue(ctx(), object.get()));
    coreObjectToJSValue(ctx(), object.get()); // twice in one frame: listed once
    EXPECT_EQ(1u, handedOverObjectCount());
    EXPECT_EQ(1, object->pinCount());
    EXPECT_EQ(3, object->refCount()); // creator, binding, hand-over
    EXPECT_EQ(10u, object->frameStamp());

    struct {
        uint32_t sweepFrame;
        int pins;
    } schedule[] = { { 10, 1 }, { 11, 1 }, { 12, 1 }, { 13, 1 }, { 14, 1 }, { 15, 0 } };
    for (const auto& step : schedule) {
        SCOPED_TRACE(step.sweepFrame);
        ASSERT_EQ(step.sweepFrame, handOverFrame());
        releaseHandedOverObjects();
        EXPECT_EQ(step.pins, object->pinCount());
    }
    EXPECT_EQ(2, object->refCount());
    EXPECT_EQ(0u, handedOverObjectCount());

    // Its wrapper exists: a new hand-over only refreshes the stamp.
    coreObjectToJSValue(ctx(), object.get());
    EXPECT_EQ(0, object->pinCount());
    EXPECT_EQ(16u, object->frameStamp());
}

TEST_F(CoreObjects, HandingOverAgainPostponesTheRelease)
{
    auto object = test::TestObject::create();
    coreObjectToJSValue(ctx(), object.get()); // frame 0
    presentUntil(3);
    coreObjectToJSValue(ctx(), object.get()); // frame 3
    presentUntil(8);
    EXPECT_EQ(1, object->pinCount()); // still pinned after the sweep at 7
    releaseHandedOverObjects(); // the sweep at 8
    EXPECT_EQ(0, object->pinCount());
}

TEST_F(CoreObjects, UnbindingDropsAPendingHandOver)
{
    auto object = test::TestObject::create(&destroyed);
    coreObjectToJSValue(ctx(), object.get());
    object->unbindScriptObject();
    EXPECT_EQ(0u, handedOverObjectCount());
    EXPECT_EQ(0u, boundObjectCount());
    EXPECT_EQ(1, object->refCount());
    EXPECT_EQ(0, object->pinCount());
    EXPECT_EQ(nullptr, object->scriptObject());
    object.reset();
    EXPECT_TRUE(destroyed);
}

TEST_F(CoreObjects, OnlyABoundObjectsWrapperGivesItsObject)
{
    // Bindings find the object behind `this` without a set lookup; private
    // data that is not a bound object's (another library's, an object's bare
    // address, an unbound wrapper's, a slot handed on to another object) must
    // still give nothing, never be read as an object.
    auto object = test::TestObject::create();
    auto wrapper = JSValueToObject(ctx(), coreObjectToJSValue(ctx(), object.get()), nullptr);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(object.get(), coreObjectOf(wrapper));
    int foreign = 0;
    EXPECT_EQ(nullptr, coreObjectOf(JSObjectMake(ctx(), test::TestObject::jsClass(), &foreign)));
    EXPECT_EQ(nullptr, coreObjectOf(JSObjectMake(ctx(), test::TestObject::jsClass(), object.get())));

    // The unbound wrapper's slot goes to the next object bound.
    void* slot = JSObjectGetPrivate(wrapper);
    object->unbindScriptObject();
    EXPECT_EQ(nullptr, coreObjectOf(wrapper));
    auto next = test::TestObject::create();
    auto nextWrapper = JSValueToObject(ctx(), coreObjectToJSValue(ctx(), next.get()), nullptr);
    ASSERT_EQ(slot, JSObjectGetPrivate(nextWrapper));
    JSObjectSetPrivate(wrapper, slot); // as a stale copy of the slot would be
    EXPECT_EQ(nullptr, coreObjectOf(wrapper));
    EXPECT_EQ(next.get(), coreObjectOf(nextWrapper));
    JSObjectSetPrivate(wrapper, nullptr);
    releaseAllHandedOverObjects();
}

// At teardown a wrapper may be one the engine has given up on but not yet
// swept, which no longer answers with its private data; the engine's last
// finalization of it still passes its slot. Unbinding lets the slot go all
// the same, so that the slot never holds the deleted object: the finalizer
// finds nothing, and the next object bound takes the slot.
TEST_F(CoreObjects, TeardownLetsGoOfTheSlotOfAWrapperTheEngineNoLongerAnswersFor)
{
    auto object = test::TestObject::create(&destroyed);
    auto wrapper = JSValueToObject(ctx(), coreObjectToJSValue(ctx(), object.get()), nullptr);
    ASSERT_NE(nullptr, wrapper);
    void* slot = JSObjectGetPrivate(wrapper);
    releaseAllHandedOverObjects();
    object.reset();
    JSObjectSetPrivate(wrapper, nullptr);
    unbindAllScriptObjects();
    EXPECT_TRUE(destroyed);

    JSObjectSetPrivate(wrapper, slot);
    EXPECT_EQ(nullptr, coreObjectOf(wrapper));
    auto next = test::TestObject::create();
    auto nextWrapper = JSValueToObject(ctx(), coreObjectToJSValue(ctx(), next.get()), nullptr);
    EXPECT_EQ(slot, JSObjectGetPrivate(nextWrapper));
    EXPECT_EQ(nullptr, coreObjectOf(wrapper));
    JSObjectSetPrivate(wrapper, nullptr);
    releaseAllHandedOverObjects();
}

TEST_F(CoreObjects, ScriptRefPinsAndAssignsSafely)
{
    auto object = test::TestObject::create();
    ScriptRef<test::TestObject> holder(object.get());
    EXPECT_EQ(2, object->refCount());
    EXPECT_EQ(1, object->pinCount());
    holder.assign(object.get());
    EXPECT_EQ(2, object->refCount());
    EXPECT_EQ(1, object->pinCount());
    holder.assign(nullptr);
    EXPECT_EQ(1, object->refCount());
    EXPECT_EQ(0, object->pinCount());
}

__attribute__((noinline)) static void handOverAndForget(JSContextRef ctx, bool* destroyed)
{
    auto object = test::TestObject::create(destroyed);
    coreObjectToJSValue(ctx, object.get());
}

TEST_F(CoreObjects, CollectedWrapperFinalizesItsObject)
{
    handOverAndForget(ctx(), &destroyed);
    EXPECT_EQ(1u, boundObjectCount());
    collectUntil(destroyed);
    EXPECT_FALSE(destroyed) << "the hand-over pin must keep the wrapper alive";
    releaseAllHandedOverObjects(); // as 5 presented frames would
    collectUntil(destroyed);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(0u, boundObjectCount());
}

__attribute__((noinline)) static test::TestObject* pinnedObject(
    JSContextRef ctx, bool* destroyed, ScriptRef<test::TestObject>& pin)
{
    auto object = test::TestObject::create(destroyed);
    coreObjectToJSValue(ctx, object.get());
    pin.assign(object.get());
    return object.get();
}

// A collection finds wrappers dead, and the engine finalizes each only when it
// sweeps its block, which may be long after. A dead wrapper handed out in
// between would live on in the script while the engine frees it (and makes
// new wrappers in its place).
TEST_F(CoreObjects, AWrapperACollectionFoundDeadIsNeverHandedOutAgain)
{
    // Enough wrappers to fill many blocks, old by the time they are dropped;
    // every other one a sentinel, which tells when a collection has run.
    constexpr int count = 5000;
    std::vector<ObjectRef<test::TestObject>> objects, sentinels;
    for (int i = 0; i < count; ++i) {
        for (auto* list : { &objects, &sentinels }) {
            list->push_back(test::TestObject::create());
            coreObjectToJSValue(ctx(), list->back().get());
        }
    }
    JSSynchronousGarbageCollectForDebugging(ctx());
    releaseAllHandedOverObjects();
    // The page's garbage, until a collection has found half the sentinels
    // dead; most of them should be unfinalized then (found dead here).
    int deadSentinels = 0, goneSentinels = 0;
    for (int round = 0; round < 10000 && goneSentinels < count / 2; ++round) {
        clobberStack();
        eval("var garbage = []; for (var i = 0; i < 1000; ++i) garbage.push({ a: i, b: [i] }); 0");
        goneSentinels = 0;
        for (const auto& sentinel : sentinels) {
            if (sentinel->scriptObject() && !sentinel->liveScriptObject())
                ++deadSentinels;
            goneSentinels += sentinel->scriptObject() ? 0 : 1;
        }
    }
    ASSERT_GT(deadSentinels, count / 4) << "no collection left dropped wrappers unswept";

    // Handed out again and kept by the script, then new wrappers are made,
    // which sweeps the blocks: each kept wrapper still stands for its object.
    JSObjectRef kept = JSValueToObject(ctx(), eval("var kept = []; kept"), nullptr);
    for (int i = 0; i < count; ++i)
        JSObjectSetPropertyAtIndex(
            ctx(), kept, unsigned(i), coreObjectToJSValue(ctx(), objects[size_t(i)].get()), nullptr);
    std::vector<ObjectRef<test::TestObject>> newer;
    for (int i = 0; i < count; ++i) {
        newer.push_back(test::TestObject::create());
        coreObjectToJSValue(ctx(), newer.back().get());
    }
    releaseAllHandedOverObjects();
    clobberStack();
    JSSynchronousGarbageCollectForDebugging(ctx());
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        JSValueRef wrapper = JSObjectGetPropertyAtIndex(ctx(), kept, unsigned(i), nullptr);
        wrong += coreObjectOf(JSValueToObject(ctx(), wrapper, nullptr)) != objects[size_t(i)].get() ? 1 : 0;
    }
    EXPECT_EQ(0, wrong) << "of " << count << " wrappers handed out again";
}

TEST_F(CoreObjects, PinnedWrapperSurvivesCollection)
{
    ScriptRef<test::TestObject> pin;
    test::TestObject* object = pinnedObject(ctx(), &destroyed, pin);
    releaseAllHandedOverObjects();
    collectUntil(destroyed);
    ASSERT_FALSE(destroyed);
    ASSERT_NE(nullptr, object->scriptObject());
    setGlobal("kept", object->scriptObject());
    EXPECT_TRUE(evalBool("kept instanceof Object"));
    pin.assign(nullptr);
}

// A kind whose script class inherits from TestObject's, as the WebGL and DOM
// classes inherit from their base classes: the engine calls the finalize
// callback of every class in the chain, each time with the same private data.
// Its storage is scribbled over and kept when it is deleted, so that a use after
// deletion reads garbage every time, whatever the allocator does with freed memory.
class DerivedObject final : public CoreObject {
public:
    static ObjectRef<DerivedObject> create(bool* destroyed)
    {
        return ObjectRef<DerivedObject>(Adopt, new DerivedObject(destroyed));
    }
    ~DerivedObject() override { *m_destroyed = true; }
    void createScriptObject(JSContextRef ctx) override { bindNewScriptObject(ctx, jsClass(), this); }

    static JSClassRef jsClass()
    {
        static JSClassRef instance = [] {
            JSClassDefinition definition = kJSClassDefinitionEmpty;
            definition.className = "DerivedObject";
            definition.parentClass = test::TestObject::jsClass();
            definition.finalize = finalizeScriptObject;
            return JSClassCreate(&definition);
        }();
        return instance;
    }

    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* storage, size_t size)
    {
        std::memset(storage, 0xa5, size);
        retired().push_back(storage);
    }
    // Frees the storage of the deleted objects.
    static void freeRetired()
    {
        for (void* storage : retired())
            ::operator delete(storage);
        retired().clear();
    }

private:
    explicit DerivedObject(bool* destroyed)
        : m_destroyed(destroyed)
    {
    }
    static std::vector<void*>& retired()
    {
        static std::vector<void*> storage;
        return storage;
    }
    bool* m_destroyed;
};

__attribute__((noinline)) static void handOverDerivedAndForget(JSContextRef ctx, bool* destroyed)
{
    auto object = DerivedObject::create(destroyed);
    coreObjectToJSValue(ctx, object.get());
}

TEST_F(CoreObjects, WrapperOfADerivedClassReleasesItsObjectOnce)
{
    // The binding holds the object's last reference, so the first finalize
    // call deletes it; the parent class's call must not touch it again.
    handOverDerivedAndForget(ctx(), &destroyed);
    EXPECT_EQ(1u, boundObjectCount());
    releaseAllHandedOverObjects();
    collectUntil(destroyed);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(0u, boundObjectCount());
    DerivedObject::freeRetired();
}

TEST_F(CoreObjects, ConstructedObjectsAreHeldByTheirBindingOnly)
{
    static bool* s_destroyed;
    s_destroyed = &destroyed;
    JSObjectRef constructor = JSObjectMakeConstructor(ctx(), test::TestObject::jsClass(),
        [](JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) -> JSObjectRef {
            auto object = test::TestObject::create(s_destroyed);
            JSObjectRef wrapper = JSObjectMake(ctx, test::TestObject::jsClass(), object.get());
            object->bindScriptObject(ctx, wrapper);
            return wrapper;
        });
    setGlobal("Thing", constructor);
    eval("(function () { new Thing(); })()");
    EXPECT_EQ(0u, handedOverObjectCount());
    EXPECT_EQ(1u, boundObjectCount());
    collectUntil(destroyed);
    EXPECT_TRUE(destroyed);
}

} // namespace
