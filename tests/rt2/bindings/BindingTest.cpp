/*
 * Exercises the bridge between native objects and JavaScriptCore in both directions. Native code
 * calls script through function holders, listener lists and methods looked up on an object's
 * wrapper; script calls native code through installed functions and constructors. The fixture puts
 * wrappers into the script as globals and gathers the text of reported exceptions, so a test can
 * check both the value a call returned and what was reported. A few native callbacks reach their
 * test through static variables, because JavaScriptCore takes plain function pointers.
 */
#include "ScriptTestContext.h"
#include "TestObject.h"

#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/ListenerList.h"

#include <string>
#include <vector>

using namespace vorel;

namespace {

class Binding : public test::ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Reported exceptions are formatted at once and kept in order of arrival, so a test can
        // check their number and text.
        setScriptExceptionReporter(
            [this](JSContextRef ctx, JSValueRef exception) { m_reports.push_back(formatJSException(ctx, exception)); });
    }
    // `object`'s wrapper as the global `name`.
    void expose(const char* name, CoreObject* object) { setGlobal(name, coreObjectToJSValue(ctx(), object)); }

    std::vector<std::string> m_reports;
};

TEST_F(Binding, SameFunctionGivesSameHolder)
{
    JSValueRef function = eval("(function () {})");
    auto first = jsFunctionToCoreObject(ctx(), function);
    auto second = jsFunctionToCoreObject(ctx(), function);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // The general conversion finds the same holder for a function. Values with no native object
    // behind them, and a null reference, give null.
    EXPECT_EQ(first.get(), jsValueToCoreObject(ctx(), function).get());
    EXPECT_FALSE(jsFunctionToCoreObject(ctx(), eval("({})")));
    EXPECT_FALSE(jsValueToCoreObject(ctx(), eval("'text'")));
    EXPECT_FALSE(jsValueToCoreObject(ctx(), nullptr));
}

TEST_F(Binding, HolderOutlivingTheEngineHoldsNothing)
{
    auto holder = jsFunctionToCoreObject(ctx(), eval("(function () { return 5; })"));
    EXPECT_EQ(5, holder->invoke(ScriptValueType::Number, nullptr, 0, nullptr).toDouble());
    // Makes the holder let go of its function while the test still owns the holder itself.
    resetAllHolders();
    EXPECT_FALSE(holder->holdsValue());
    // The requested Number is not made up: with no function to call the result is Undefined. A
    // function that throws gives a Number 0 instead.
    EXPECT_EQ(ScriptValueType::Undefined, holder->invoke(ScriptValueType::Number, nullptr, 0, nullptr).type());
}

TEST_F(Binding, InvokeUsesThisObjectOrTheGlobalObject)
{
    auto object = test::TestObject::create();
    expose("native", object.get());
    // Returns 5 only if `this` is the object's wrapper; any other receiver gives -1.
    auto holder = jsFunctionToCoreObject(ctx(), eval("(function (a, b) { return this === native ? a + b : -1; })"));
    ScriptValue arguments[] = { ScriptValue::number(2), ScriptValue::number(3) };
    EXPECT_EQ(5, holder->invoke(ScriptValueType::Number, object.get(), 2, arguments).toDouble());
    // Passing no object makes the global object the receiver.
    auto globalCheck = jsFunctionToCoreObject(ctx(), eval("(function () { return this === globalThis; })"));
    EXPECT_TRUE(globalCheck->invoke(ScriptValueType::Boolean, nullptr, 0, nullptr).toBool());
}

TEST_F(Binding, ListenerListKeepsOnePairAndItsOrder)
{
    eval("var log = [];");
    auto a = jsFunctionToCoreObject(ctx(), eval("(function (x) { log.push('a' + x); })"));
    auto b = jsFunctionToCoreObject(ctx(), eval("(function (x) { log.push('b' + x); })"));
    auto object = test::TestObject::create();
    ListenerList list;
    // A pair is a function and its object. The second add of the same pair changes nothing and the
    // one without a function is refused, so two pairs remain.
    list.add(a.get(), nullptr);
    list.add(a.get(), nullptr);
    list.add(b.get(), object.get());
    list.add(nullptr, object.get());
    EXPECT_EQ(2u, list.size());
    // The list pins an object for as long as a pair names it.
    EXPECT_EQ(1, object->pinCount());
    ScriptValue argument = ScriptValue::number(1);
    list.dispatch(1, &argument);
    // With a's pair gone the second dispatch reaches just b, so the log grows from a1,b1 by b2.
    list.remove(a.get(), nullptr);
    argument.setNumber(2);
    list.dispatch(1, &argument);
    EXPECT_TRUE(evalBool("log.join() === 'a1,b1,b2'"));
    releaseAllHandedOverObjects(); // dispatch handed the object's wrapper to the script
    list.clear();
    EXPECT_EQ(0, object->pinCount());
}

TEST_F(Binding, DispatchSeesRemovalsButNotAdditions)
{
    // The callback below must be a lambda without captures to convert to a C function pointer, so
    // it finds the list and the functions through statics.
    static ListenerList* s_list;
    static JSFunctionHolder* s_functions[3];
    ListenerList list;
    ObjectRef<JSFunctionHolder> functions[3];
    s_list = &list;
    setGlobal("removeAndAdd",
        JSObjectMakeFunctionWithCallback(ctx(), nullptr,
            [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) -> JSValueRef {
                s_list->remove(s_functions[0], nullptr); // itself
                s_list->remove(s_functions[1], nullptr); // a later pair
                s_list->add(s_functions[2], nullptr); // waits for the next dispatch
                return JSValueMakeUndefined(ctx);
            }));
    eval("var calls = [];");
    functions[0] = jsFunctionToCoreObject(ctx(), eval("(function () { calls.push(0); removeAndAdd(); })"));
    functions[1] = jsFunctionToCoreObject(ctx(), eval("(function () { calls.push(1); })"));
    functions[2] = jsFunctionToCoreObject(ctx(), eval("(function () { calls.push(2); })"));
    // These raw pointers keep nothing alive. The callback may still pass them to remove, because
    // the list owns each holder until its pair is taken out, and function 0 runs just once.
    for (int i = 0; i < 3; ++i)
        s_functions[i] = functions[i].get();
    list.add(functions[0].get(), nullptr);
    list.add(functions[1].get(), nullptr);
    // Only the list keeps the first two alive: removing them frees their holders mid-dispatch.
    functions[0].reset();
    functions[1].reset();
    // Function 0 runs and removes itself and function 1, so 1 is skipped although its turn was
    // still to come. Function 2, added meanwhile, waits for the second dispatch.
    list.dispatch(0, nullptr);
    EXPECT_TRUE(evalBool("calls.join() === '0'"));
    list.dispatch(0, nullptr);
    EXPECT_TRUE(evalBool("calls.join() === '0,2'"));
}

TEST_F(Binding, CallJSMethod)
{
    auto object = test::TestObject::create();
    expose("native", object.get());
    eval("native.sum = function (a, b, c) { return a + b + c; };"
         "native.onSuccess = function (text) { this.got = text; };"
         "native.notAFunction = 3;");
    ScriptValue arguments[3];
    arguments[0].setNumber(1);
    arguments[1].setNumber(2);
    arguments[2].setString("x", false);
    // None asks for no conversion, so the result keeps the type the script gave it: 1 + 2 + "x" is
    // the string "3x".
    ScriptValue result = callJSMethod(ScriptValueType::None, object.get(), "sum", 3, arguments);
    EXPECT_EQ(ScriptValueType::String, result.type());
    EXPECT_EQ("3x", result.toString());
    // A property that is no function, or is missing, gives Undefined whatever type was asked for,
    // and reports nothing.
    EXPECT_EQ(ScriptValueType::Undefined,
        callJSMethod(ScriptValueType::Number, object.get(), "notAFunction", 0, nullptr).type());
    EXPECT_EQ(
        ScriptValueType::Undefined, callJSMethod(ScriptValueType::Number, object.get(), "missing", 0, nullptr).type());
    // The method gets the wrapper as `this`, which is why the text can be read back as native.got.
    callJSWithCString(object.get(), ScriptPropertyNameId::OnSuccess, "/tmp/file");
    EXPECT_TRUE(evalBool("native.got === '/tmp/file'"));
    // A null C string arrives as JavaScript null, not as an empty string.
    callJSWithCString(object.get(), ScriptPropertyNameId::OnSuccess, nullptr);
    EXPECT_TRUE(evalBool("native.got === null"));
    EXPECT_TRUE(m_reports.empty());

    // This object was never exposed to the script, so there is no method to find and the call just
    // returns Undefined.
    auto unbound = test::TestObject::create();
    EXPECT_EQ(ScriptValueType::Undefined, callJSMethod(ScriptValueType::None, unbound.get(), "sum", 0, nullptr).type());
}

TEST_F(Binding, CallsWithManyArgumentsUseTheHeap)
{
    auto object = test::TestObject::create();
    expose("native", object.get());
    eval("native.join = function () { return Array.prototype.join.call(arguments, ''); };");
    // Nine is one more than the eight values that fit without heap memory, so the arrays of 9 and
    // 8 below test both sides of the limit.
    std::vector<ScriptValue> arguments(9);
    for (size_t i = 0; i < arguments.size(); ++i)
        arguments[i].setString(std::to_string(i).c_str(), false);
    JSValueArray values(ctx(), arguments.size(), arguments.data());
    EXPECT_TRUE(values.usesHeap());
    JSValueArray fewer(ctx(), 8, arguments.data());
    EXPECT_FALSE(fewer.usesHeap());
    // The digits must come out in order, which shows that the heap path passes on all nine
    // arguments.
    EXPECT_EQ("012345678",
        callJSMethod(ScriptValueType::String, object.get(), "join", arguments.size(), arguments.data()).toString());
}

TEST_F(Binding, ExceptionInNativeToScriptCallStaysInTheScript)
{
    auto object = test::TestObject::create();
    expose("native", object.get());
    JSString source("native.fail = function fail() {\n  throw new Error('boom');\n};");
    JSString url("game.js");
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx(), source.get(), nullptr, url.get(), 1, &exception);
    ASSERT_EQ(nullptr, exception);
    ScriptValue result = callJSMethod(ScriptValueType::Number, object.get(), "fail", 0, nullptr);
    // An exception in the script does not reach the native caller. It gets the zero of the type it
    // asked for, here Number 0, and with None it gets Undefined.
    EXPECT_EQ(ScriptValueType::Number, result.type());
    EXPECT_EQ(0, result.toDouble());
    ASSERT_EQ(1u, m_reports.size());
    // Just the start is compared, so the column may vary.
    EXPECT_EQ(0u, m_reports[0].find("Error: boom\n    at fail (game.js:2:")) << m_reports[0];

    auto thrower = jsFunctionToCoreObject(ctx(), eval("(function () { throw 'plain'; })"));
    EXPECT_EQ(ScriptValueType::Undefined, thrower->invoke(ScriptValueType::None, nullptr, 0, nullptr).type());
    ASSERT_EQ(2u, m_reports.size());
    // A thrown string has no stack, so the report is its text and a line break.
    EXPECT_EQ("plain\n", m_reports[1]);
}

TEST_F(Binding, SyntaxErrorsNameTheirPlace)
{
    // The stray parenthesis is on the third line. The script is evaluated directly, so that the
    // exception comes back here for formatting.
    JSString source("var a = 1;\nvar b = 2;\nvar c = ) ;");
    JSString url("a.js");
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx(), source.get(), nullptr, url.get(), 1, &exception);
    ASSERT_NE(nullptr, exception);
    const std::string text = formatJSException(ctx(), exception);
    EXPECT_EQ(0u, text.find("SyntaxError: ")) << text;
    EXPECT_NE(std::string::npos, text.find("\na.js:3:")) << text;
}

TEST_F(Binding, StackLinesAreFormatted)
{
    // Each line is split at "@" into a name and a place, written as "at name (place)"; a line
    // without "@" is all place. An empty line ends the stack, so "after@x" in the third case is
    // left out.
    struct {
        const char* stack;
        const char* expected;
    } cases[] = {
        { "foo@a.js:1:2", "E\n    at foo (a.js:1:2)\n" },
        { "foo@a.js:1:2\nglobal code@b.js:3:4", "E\n    at foo (a.js:1:2)\n    at global code (b.js:3:4)\n" },
        { "a.js:1:2\n\nafter@x", "E\n    at a.js:1:2\n" },
        { "", "E\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stack);
        // Any object with its own toString and stack will do, which lets the test feed in exact
        // stack text.
        JSObjectRef error = evalObject("({ toString() { return 'E'; } })");
        setJSPropertyByName(ctx(), error, "stack", makeJSStringValue(ctx(), c.stack));
        EXPECT_EQ(c.expected, formatJSException(ctx(), error));
    }
}

TEST_F(Binding, RecursiveFormattingIsCut)
{
    static std::string s_inner;
    setGlobal("formatAgain",
        JSObjectMakeFunctionWithCallback(ctx(), nullptr,
            [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                JSValueRef*) -> JSValueRef {
                s_inner = formatJSException(ctx, argc ? argv[0] : nullptr);
                return JSValueMakeUndefined(ctx);
            }));
    // Formatting calls toString, which calls formatAgain and so formats the same value while the
    // outer call is still running. The inner call returns the marker instead of recursing without
    // end, and the outer one still completes.
    JSValueRef error = eval("({ toString() { formatAgain(this); return 'outer'; } })");
    EXPECT_EQ("outer\n", formatJSException(ctx(), error));
    EXPECT_EQ("[!!recursive exception!!]\n", s_inner);
}

TEST_F(Binding, CurrentStackSkipsLines)
{
    static std::string s_stack;
    setGlobal("captureStack",
        JSObjectMakeFunctionWithCallback(ctx(), nullptr,
            [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) -> JSValueRef {
                StringBuffer buffer;
                // One line is skipped, so the text begins with inner, the caller of captureStack,
                // and goes on outwards to outer.
                appendJSStack(ctx, buffer, 1);
                // Copied into a string because the buffer ends with this callback.
                s_stack = buffer.data();
                return JSValueMakeUndefined(ctx);
            }));
    eval("function outer() { inner(); } function inner() { captureStack(); } outer();");
    EXPECT_EQ(0u, s_stack.find("    at inner (")) << s_stack;
    EXPECT_NE(std::string::npos, s_stack.find("    at outer (")) << s_stack;
}

JSValueRef addFour(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    // Script can call the function on any receiver. If there is no TestObject behind it this gives
    // null, and the function returns before it touches the object.
    auto* object = nativeOf<test::TestObject>(self);
    if (!object)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    ++object->calls;
    // int32 drops the fraction, so the first case is 1.5 + 2 + 0.25 + 1 = 4.75. Missing arguments
    // count as 0 or false and not as NaN, which makes the empty call 0.
    return makeJSNumber(ctx, args.number(0) + args.int32(1) + args.float32(2) + (args.boolean(3) ? 1 : 0));
}

TEST_F(Binding, NativeFunctionsReadArgumentsAndTheirObject)
{
    auto object = test::TestObject::create();
    auto other = test::OtherObject::create();
    expose("native", object.get());
    expose("other", other.get());
    const JSFunctionEntry table[] = { { "addFour", addFour } };
    installJSFunctions(ctx(), evalObject("native"), table, 1);
    struct {
        const char* call;
        const char* expected;
    } cases[] = {
        { "native.addFour(1.5, 2.9, 0.25, true)", "4.75" },
        { "native.addFour()", "0" },
        { "native.addFour(NaN, NaN, NaN, NaN)", "NaN" },
        { "native.addFour.call(other, 1, 2, 3, true)", "undefined" },
        { "native.addFour.call({}, 1, 2, 3, true)", "undefined" },
        { "native.addFour.call(globalThis, 1)", "undefined" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // String() turns undefined and NaN into text, so one comparison serves all cases.
        EXPECT_EQ(c.expected, jsValueToStdString(ctx(), eval(std::string("String(") + c.call + ")")));
    }
    // The three calls with a foreign receiver returned before counting.
    EXPECT_EQ(3, object->calls);
}

TEST_F(Binding, ConstructorsAndProperties)
{
    JSConstructor thing = makeJSConstructor(ctx(), test::TestObject::jsClass(), "Thing", throwNotConstructor);
    JSObjectRef target = makePlainJSObject(ctx());
    setJSPropertyDontEnum(ctx(), target, thing.name.get(), thing.constructor);
    setGlobal("target", target);
    // The property is hidden from enumeration, so keys finds nothing, and the constructor is a
    // plain object to typeof.
    EXPECT_TRUE(evalBool("Object.keys(target).length === 0 && typeof target.Thing === 'object'"));
    // What is thrown is a string and not an Error, so the script compares it directly.
    EXPECT_TRUE(evalBool("(function () { try { new target.Thing(); } catch (e) {"
                         " return e === 'TypeError: function is not a constructor'; } })()"));

    JSObjectRef object = evalObject("({ a: 1, get bad() { throw new Error('no'); } })");
    EXPECT_EQ(1, jsValueToInt32(ctx(), getJSPropertyByName(ctx(), object, "a")));
    JSValueRef exception = nullptr;
    // The getter's exception goes to the caller through the last argument.
    getJSPropertyByName(ctx(), object, "bad", &exception);
    EXPECT_NE(nullptr, exception);
    EXPECT_EQ("{\"a\":1,\"b\":[true]}", jsValueToJSONText(ctx(), eval("({ a: 1, b: [true] })")));
    // JSON cannot express an object that contains itself; the failure gives an empty text.
    EXPECT_EQ("", jsValueToJSONText(ctx(), eval("(function () { var o = {}; o.o = o; return o; })()")));
    // A null value reference reads as undefined.
    EXPECT_EQ("undefined", jsValueToStdString(ctx(), nullptr));
    EXPECT_EQ("h\xC3\xA9", jsValueToStdString(ctx(), makeJSStringValueFromStdString(ctx(), "h\xC3\xA9")));
    EXPECT_EQ(nullptr, jsObjectOrNull(ctx(), eval("3")));
}

// A class's constructor is what JavaScript makes of a class: the prototype
// leads back to it without being enumerated, it bears the class's name, and
// the class's objects answer `constructor` and `instanceof` with it.
TEST_F(Binding, ConstructorsAreLinkedToTheirPrototypes)
{
    JSConstructor thing = makeJSConstructor(ctx(), test::TestObject::jsClass(), "Thing", throwNotConstructor);
    setGlobal("Thing", thing.constructor);
    auto object = test::TestObject::create();
    expose("thing", object.get());
    // The last case guards the others: linking the constructor must change the class's own
    // prototype and leave Object.prototype alone, or every plain object would answer with Thing.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        { "Thing.prototype.constructor === Thing", "true" },
        { "Object.keys(Thing.prototype).indexOf('constructor')", "-1" },
        { "Object.getOwnPropertyDescriptor(Thing.prototype, 'constructor').writable", "true" },
        { "Thing.name", "Thing" },
        { "Object.keys(Thing).length", "0" },
        { "thing.constructor === Thing", "true" },
        { "thing.constructor === Object", "false" },
        { "thing instanceof Thing", "true" },
        { "({}).constructor === Object", "true" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(c.expected, jsValueToStdString(ctx(), eval(c.expression)));
    }
}

} // namespace
