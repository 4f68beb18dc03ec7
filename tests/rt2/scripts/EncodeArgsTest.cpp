/*
 * Checks the JSON form that encodeArgs gives to a list of script values. The result has an array a
 * with one entry per argument and, once an object turns up, an array o of object records; an entry
 * {"t":6,"v":i} points at o[i]. Objects nested in a record are referred to in the same way, which
 * lets shared and cyclic ones be written once. Tests paste argument source into a call through
 * encode(), or read single fields where the text is long or varies.
 */
#include "ShimTest.h"

#include "rt2/bindings/BindingClasses.h"
#include "tests/rt2/bindings/TestObject.h"

using namespace vorel;

namespace {

class EncodeArgs : public test::ShimTest {
protected:
    void SetUp() override
    {
        ShimTest::SetUp();
        startWindowShim();
    }
    std::string encode(const std::string& arguments)
    {
        return evalString("JSON.stringify(vorel_native.encodeArgs(" + arguments + "))");
    }
};

} // namespace

// Values that JSON cannot hold are wrapped with a type number. The big integer travels as a string
// of digits, since 12345678901234567890 would lose digits as a double.
TEST_F(EncodeArgs, PlainValues)
{
    struct {
        const char* arguments;
        const char* json;
    } cases[] = {
        { "", R"({"a":[]})" },
        { "undefined, null, true, 1.5, 'text'", R"({"a":[{"t":0},null,true,1.5,"text"]})" },
        { "function named() {}", R"({"a":[{"t":4,"v":"named"}]})" },
        { "12345678901234567890n", R"({"a":[{"t":7,"v":"12345678901234567890"}]})" },
        { "Symbol.for('key')", R"({"a":[{"t":8,"v":"key"}]})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(c.json, encode(c.arguments));
    }
}

// A record's t is numbered apart from an argument's: 4 marks a function in a but a Date in o. For
// [7, [8]] the outer array is record 0 with length 2, and its element 1 points at record 1, the
// inner array. A getter that throws leaves its message as the property's value, and the properties
// after it are still read.
TEST_F(EncodeArgs, ObjectRecords)
{
    struct {
        const char* arguments;
        const char* json;
    } cases[] = {
        { "{ x: 1, y: 'z' }", R"({"a":[{"t":6,"v":0}],"o":[{"p":{"x":1,"y":"z"}}]})" },
        { "[7, [8]]",
            R"({"a":[{"t":6,"v":0}],"o":[{"t":10,"l":2,"p":{"0":7,"1":{"t":6,"v":1}}},)"
            R"({"t":10,"l":1,"p":{"0":8}}]})" },
        { "new Number(3), new Boolean(false)",
            R"({"a":[{"t":6,"v":0},{"t":6,"v":1}],"o":[{"t":2,"v":3,"p":{}},{"t":1,"v":false,"p":{}}]})" },
        { "Object.assign(new String('ab'), { extra: 1 })",
            R"({"a":[{"t":6,"v":0}],"o":[{"t":3,"v":"ab","p":{"extra":1}}]})" },
        { "new Date(5)", R"({"a":[{"t":6,"v":0}],"o":[{"t":4,"v":5,"p":{}}]})" },
        { "/a+b/gi", R"({"a":[{"t":6,"v":0}],"o":[{"t":5,"s":"a+b","f":"gi","p":{}}]})" },
        { "new ArrayBuffer(8)", R"({"a":[{"t":6,"v":0}],"o":[{"t":30,"l":8,"p":{}}]})" },
        { "new Float32Array(0), new Uint8ClampedArray(0), new Int16Array(0)",
            R"({"a":[{"t":6,"v":0},{"t":6,"v":1},{"t":6,"v":2}],)"
            R"("o":[{"t":38,"l":0,"p":{}},{"t":33,"l":0,"p":{}},{"t":34,"l":0,"p":{}}]})" },
        { "new DataView(new ArrayBuffer(1))", R"({"a":[{"t":6,"v":0}],"o":[{"t":40,"p":{}}]})" },
        { "new Set([1, 2]), new Map([[1, 2]]), new WeakSet(), new WeakMap()",
            R"({"a":[{"t":6,"v":0},{"t":6,"v":1},{"t":6,"v":2},{"t":6,"v":3}],)"
            R"("o":[{"t":11,"s":2,"p":{}},{"t":12,"s":1,"p":{}},{"t":13,"p":{}},{"t":14,"p":{}}]})" },
        { "new (class Point { constructor() { this.x = 1; } })()",
            R"({"a":[{"t":6,"v":0}],"o":[{"n":"Point","p":{"x":1}}]})" },
        { "{ get bad() { throw new Error('no read'); }, worse: 0, get odd() { throw 'text'; } }",
            R"({"a":[{"t":6,"v":0}],"o":[{"p":{"bad":"[Exception: no read]","worse":0,"odd":"[Exception: text]"}}]})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(c.json, encode(c.arguments));
    }
    // The stack text depends on the engine and the place of the call, so just its type is checked.
    EXPECT_EQ("20,TypeError,broken,true",
        evalString("var record = vorel_native.encodeArgs(new TypeError('broken')).o[0];"
                   "[record.t, record.n, record.m, typeof record.s === 'string'].join()"));
}

// A native object's record names its class, whose constructor is an object.
TEST_F(EncodeArgs, NativeObjectsAreNamedByTheirClass)
{
    JSConstructor thing = makeJSConstructor(ctx(), test::TestObject::jsClass(), "Thing", throwNotConstructor);
    setGlobal("Thing", thing.constructor);
    auto object = test::TestObject::create();
    setGlobal("thing", coreObjectToJSValue(ctx(), object.get()));
    EXPECT_EQ(R"({"a":[{"t":6,"v":0}],"o":[{"n":"Thing","p":{}}]})", encode("thing"));
}

TEST_F(EncodeArgs, SharedAndCyclicObjectsAreWrittenOnce)
{
    // The object has its index before its properties are written, so self can point back at record
    // 0 instead of recursing for ever.
    EXPECT_EQ(R"({"a":[{"t":6,"v":0}],"o":[{"p":{"self":{"t":6,"v":0}}}]})",
        encode("(function () { var o = {}; o.self = o; return o; })()"));
    // Arguments are evaluated left to right, so globalThis.shared is set by the time shared.s is
    // read. The third argument points at record 0 again.
    EXPECT_EQ(R"({"a":[{"t":6,"v":0},{"t":6,"v":1},{"t":6,"v":0}],"o":[{"p":{"s":{"t":6,"v":1}}},{"p":{}}]})",
        encode("(function () { var s = {}; globalThis.shared = { s: s }; return shared; })(), shared.s, shared"));
}

TEST_F(EncodeArgs, StopsRecordingAfter100Objects)
{
    // The call gets 102 arguments: objects 0 to 100, then object 99 once more. Records 0 to 99
    // fill the limit, object 100 gets the reference -1, and the repeated one is still found at 99.
    eval("var objects = []; for (var i = 0; i < 101; ++i) objects.push({ i: i });"
         "var encoded = vorel_native.encodeArgs.apply(null, objects.concat([objects[99]]));");
    EXPECT_EQ(100, evalNumber("encoded.o.length"));
    EXPECT_EQ(99, evalNumber("encoded.a[99].v"));
    EXPECT_EQ(-1, evalNumber("encoded.a[100].v"));
    EXPECT_EQ(99, evalNumber("encoded.a[101].v")) << "a recorded object keeps its reference";
    EXPECT_EQ(99, evalNumber("encoded.o[99].p.i"));
}
