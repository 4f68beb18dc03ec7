// A script-visible native object for tests: reports its destruction and binds
// a wrapper of its own class on first hand-over.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"

namespace vorel::test {

class TestObject final : public CoreObject {
public:
    static ObjectRef<TestObject> create(bool* destroyed = nullptr)
    {
        return ObjectRef<TestObject>(Adopt, new TestObject(destroyed));
    }
    ~TestObject() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void createScriptObject(JSContextRef ctx) override { bindNewScriptObject(ctx, jsClass(), this); }

    static JSClassRef jsClass()
    {
        static JSClassRef instance = [] {
            JSClassDefinition definition = kJSClassDefinitionEmpty;
            definition.className = "TestObject";
            definition.finalize = finalizeScriptObject;
            return JSClassCreate(&definition);
        }();
        return instance;
    }

    int calls { 0 };

private:
    explicit TestObject(bool* destroyed)
        : m_destroyed(destroyed)
    {
    }
    bool* m_destroyed;
};

// A second kind, to check that one kind is never taken for another.
class OtherObject final : public CoreObject {
public:
    static ObjectRef<OtherObject> create() { return ObjectRef<OtherObject>(Adopt, new OtherObject); }
    void createScriptObject(JSContextRef ctx) override { bindNewScriptObject(ctx, TestObject::jsClass(), this); }

private:
    OtherObject() = default;
};

} // namespace vorel::test
