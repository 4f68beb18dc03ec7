/*
 * Checks ScriptValue, the native side's variant of a script value, first alone and then as it
 * crosses to and from a script context. The first tests need no engine and cover how a value reads
 * as number, boolean and text, and how it owns its data and object references. The parameterized
 * suite then starts a context in one of three modes and converts in both directions: native values
 * are set as a global and judged by a script expression, and script results are judged by type,
 * text and count. The same tables hold for the modes, apart from whether typed data is borrowed.
 */
#include "ScriptTestContext.h"
#include "TestObject.h"

#include "rt2/bindings/ScriptValue.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace vorel;

namespace {

// These readings do not follow script conversion rules: boolean true reads as the number 0, and
// text that is not empty can read as false. Numbers print with six decimals, so 2.5 gives
// "2.500000".
TEST(ScriptValue, Readings)
{
    struct Case {
        const char* name;
        ScriptValue value;
        double number;
        bool boolean;
        const char* text;
    };
    std::vector<Case> cases;
    cases.push_back({ "undefined", ScriptValue::undefined(), 0, false, "undefined" });
    cases.push_back({ "number 0", ScriptValue::number(0), 0, false, "0.000000" });
    cases.push_back({ "number 2", ScriptValue::number(2), 2, true, "2.000000" });
    cases.push_back({ "number 2.5", ScriptValue::number(2.5), 2.5, true, "2.500000" });
    cases.push_back({ "boolean true", ScriptValue::boolean(true), 0, true, "true" });
    ScriptValue text;
    text.setString("true", false);
    cases.push_back({ "string true", std::move(text), 0, false, "true" });
    // Text is parsed for the number reading, yet the boolean reading stays false even for a number
    // other than zero.
    ScriptValue numeric;
    numeric.setString("12.5", false);
    cases.push_back({ "string 12.5", std::move(numeric), 12.5, false, "12.5" });
    // A null object is a value of its own, distinct from undefined: its text is "null".
    ScriptValue null;
    null.setObject(nullptr, false);
    cases.push_back({ "null object", std::move(null), 0, false, "null" });
    ScriptValue emptyArray;
    emptyArray.setObjectArray(nullptr, 0, false);
    cases.push_back({ "empty object array", std::move(emptyArray), 0, false, "" });
    ScriptValue typed;
    float floats[3] = { 1, 2, 3 };
    // The length is given in bytes, here 12 for three floats.
    typed.setTypedArray(ScriptValueType::Float32, floats, sizeof floats, false);
    cases.push_back({ "float32 x3", std::move(typed), 0, true, "" });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.number, c.value.toDouble());
        EXPECT_EQ(c.boolean, c.value.toBool());
        EXPECT_EQ(c.text, c.value.toString());
    }
}

TEST(ScriptValue, TypedValueOwnsACopy)
{
    float floats[3] = { 1, 2, 3 };
    ScriptValue value;
    value.setTypedArray(ScriptValueType::Float32, floats, sizeof floats, false);
    // The count is derived from the byte length and the element size: 12 / 4 = 3.
    EXPECT_EQ(3u, value.count());
    EXPECT_EQ(12u, value.byteLength());
    EXPECT_TRUE(value.isOwned());
    // The value must point at storage of its own with equal contents, so that it does not depend
    // on the caller's array.
    EXPECT_NE(static_cast<void*>(floats), value.dataValue());
    EXPECT_EQ(0, std::memcmp(floats, value.dataValue(), sizeof floats));
}

// The expected counts are exact, so a leaked reference shows as one too many and a double release
// as one too few.
TEST(ScriptValue, ObjectReferencesAreCountedOnce)
{
    bool destroyed = false;
    auto object = test::TestObject::create(&destroyed);
    {
        ScriptValue value;
        value.setObject(object.get(), false);
        // One reference is the creator's and one is the value's.
        EXPECT_EQ(2, object->refCount());
        CoreObject* array[] = { object.get(), nullptr, object.get() };
        ScriptValue list;
        list.setObjectArray(array, 3, false);
        // The list adds two references, one for each slot that names the object, and none for the
        // null slot: 2 + 2 = 4.
        EXPECT_EQ(4, object->refCount());
        ScriptValue moved(std::move(list));
        // Moving hands the two references over; the emptied list must not release them again when
        // the scope ends.
        EXPECT_EQ(4, object->refCount());
        value.setObject(object.get(), false); // overwriting with the same object
        EXPECT_EQ(4, object->refCount());
    }
    // The scope's end gives back three references, two from the moved list and one from the single
    // value, which leaves the creator's.
    EXPECT_EQ(1, object->refCount());
    object.reset();
    EXPECT_TRUE(destroyed);
}

// The three ways the runtime can move values: the fast bit path, the API path,
// and the legacy typed-array mode.
enum class Mode { FastValueBits, ApiOnly, LegacyTypedArrays };

class ScriptValueConversion : public test::ScriptTest, public ::testing::WithParamInterface<Mode> {
protected:
    // Two modes switch off one capability each: ApiOnly has no fast value bits, and
    // LegacyTypedArrays has no native typed arrays but keeps the fast bits.
    void SetUp() override
    {
        EngineCapabilities capabilities;
        capabilities.fastValueBits = GetParam() != Mode::ApiOnly;
        capabilities.nativeTypedArrays = GetParam() != Mode::LegacyTypedArrays;
        start(capabilities);
    }
};

TEST_P(ScriptValueConversion, ScriptValuesSeenByScripts)
{
    // The checks use === where a loose comparison would let a wrong type pass, such as null for
    // undefined.
    struct Case {
        const char* name;
        ScriptValue value;
        const char* check; // evaluated with the converted value as v
    };
    std::vector<Case> cases;
    cases.push_back({ "none", ScriptValue(), "v === undefined" });
    cases.push_back({ "undefined", ScriptValue::undefined(), "v === undefined" });
    cases.push_back({ "number", ScriptValue::number(-2.5), "v === -2.5" });
    cases.push_back({ "boolean", ScriptValue::boolean(true), "v === true" });
    ScriptValue text;
    // C3 A9 is the UTF-8 form of U+00E9. The letter after the escape must not be a hex digit, or
    // the compiler would read it as part of the escape.
    text.setString("h\xC3\xA9llo", false);
    cases.push_back({ "string", std::move(text), "v === 'h\\u00e9llo'" });
    ScriptValue borrowed;
    // The view ends after "abc" with no terminator there, so a conversion that ignored the length
    // would give "abcdef".
    borrowed.setBorrowedString(std::string_view("abcdef", 3));
    cases.push_back({ "borrowed string", std::move(borrowed), "v === 'abc'" });
    ScriptValue null;
    // Null text becomes script null, not an empty string.
    null.setString(nullptr, false);
    cases.push_back({ "null text", std::move(null), "v === null" });
    ScriptValue name;
    name.setPropertyName(int32_t(ScriptPropertyNameId::OnSuccess));
    cases.push_back({ "property name", std::move(name), "v === 'onSuccess'" });
    ScriptValue badName;
    // An id without a name must give undefined rather than some other string.
    badName.setPropertyName(23);
    cases.push_back({ "unknown property name", std::move(badName), "v === undefined" });
    ScriptValue raw;
    raw.setJSValue(JSValueMakeNumber(ctx(), 7));
    cases.push_back({ "raw value", std::move(raw), "v === 7" });
    // The numbers expose a wrong element type: read as unsigned, -1 would be 65535, and 300 does
    // not fit in one byte.
    int16_t shorts[] = { -1, 2, 300 };
    ScriptValue typed;
    typed.setTypedArray(ScriptValueType::Int16, shorts, sizeof shorts, false);
    cases.push_back({ "int16", std::move(typed), "v instanceof Int16Array && v.join() === '-1,2,300'" });
    ScriptValue emptyTyped;
    // Null data with length 0 still makes a real array of the right kind, not null or undefined.
    emptyTyped.setTypedArray(ScriptValueType::Uint8, nullptr, 0, false);
    cases.push_back({ "empty uint8", std::move(emptyTyped), "v instanceof Uint8Array && v.length === 0" });
    // Five bytes do not fill a whole number of 32-bit words, so the last byte shows whether the
    // tail is carried over.
    uint8_t bytes[] = { 1, 2, 3, 4, 5 };
    ScriptValue borrowedBytes;
    borrowedBytes.setBorrowedTypedArray(ScriptValueType::ArrayBuffer, bytes, sizeof bytes);
    cases.push_back({ "borrowed buffer", std::move(borrowedBytes),
        "v instanceof ArrayBuffer && new Uint8Array(v).join() === '1,2,3,4,5'" });
    ScriptValue notAType;
    notAType.setTypedArray(ScriptValueType(137), bytes, sizeof bytes, false);
    cases.push_back({ "unknown type", std::move(notAType), "v === undefined" });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setGlobal("v", scriptValueToJSValue(ctx(), c.value));
        EXPECT_TRUE(evalBool(c.check));
    }
}

TEST_P(ScriptValueConversion, ScriptValuesOfScriptValues)
{
    // Symbols and BigInts have no native counterpart and become Undefined, while null becomes an
    // Object value without an object. A NaN keeps the Number type but reads as 0, and clamped
    // bytes arrive as plain Uint8.
    struct {
        const char* source;
        ScriptValueType type;
        const char* text;
    } cases[] = {
        { "undefined", ScriptValueType::Undefined, "undefined" },
        { "Symbol('s')", ScriptValueType::Undefined, "undefined" },
        { "10n", ScriptValueType::Undefined, "undefined" },
        { "null", ScriptValueType::Object, "null" },
        { "false", ScriptValueType::Boolean, "false" },
        { "NaN", ScriptValueType::Number, "0.000000" },
        { "1.5", ScriptValueType::Number, "1.500000" },
        { "'h\\u00e9'", ScriptValueType::String, "h\xC3\xA9" },
        { "({})", ScriptValueType::Object, "[Object]" },
        { "(function () {})", ScriptValueType::Object, "[Object]" },
        { "new Uint8ClampedArray([1, 2])", ScriptValueType::Uint8, "" },
        { "new Float64Array([1, 2])", ScriptValueType::Float64, "" },
        { "new ArrayBuffer(3)", ScriptValueType::ArrayBuffer, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptValue value = jsValueToScriptValue(ctx(), eval(c.source));
        EXPECT_EQ(c.type, value.type());
        EXPECT_EQ(c.text, value.toString());
    }
    // A missing value gives Undefined here, whereas the plain value readers treat it as null.
    EXPECT_EQ(ScriptValueType::Undefined, jsValueToScriptValue(ctx(), nullptr).type());
}

TEST_P(ScriptValueConversion, EveryTypedKindRoundTrips)
{
    struct {
        ScriptValueType type;
        const char* constructor;
    } cases[] = {
        { ScriptValueType::Int8, "Int8Array" },
        { ScriptValueType::Uint8, "Uint8Array" },
        { ScriptValueType::Int16, "Int16Array" },
        { ScriptValueType::Uint16, "Uint16Array" },
        { ScriptValueType::Int32, "Int32Array" },
        { ScriptValueType::Uint32, "Uint32Array" },
        { ScriptValueType::Float32, "Float32Array" },
        { ScriptValueType::Float64, "Float64Array" },
        { ScriptValueType::ArrayBuffer, "ArrayBuffer" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.constructor);
        // 40 bytes: past the legacy mode's 32-byte word threshold, with no trailing bytes.
        std::vector<uint8_t> bytes(40);
        // Since 37 is odd, the 40 bytes all differ modulo 256, starting 11, 48, 85, so a moved or
        // swapped byte is noticed.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 37 + 11);
        ScriptValue value;
        value.setTypedArray(c.type, bytes.data(), bytes.size(), false);
        JSValueRef array = scriptValueToJSValue(ctx(), value);
        // The global also keeps the array reachable, so the collector cannot free it while the
        // value read back below borrows its memory.
        setGlobal("v", array);
        EXPECT_TRUE(evalBool(std::string("v instanceof ") + c.constructor));
        ScriptValue back = jsValueToScriptValueAs(ctx(), array, c.type);
        EXPECT_EQ(c.type, back.type());
        // Fatal, because the memcmp below reads that many bytes from the result.
        ASSERT_EQ(bytes.size(), back.byteLength());
        EXPECT_EQ(0, std::memcmp(bytes.data(), back.dataValue(), bytes.size()));
        // Engine memory is borrowed; the legacy mode can only copy.
        EXPECT_EQ(GetParam() != Mode::LegacyTypedArrays, back.isBorrowed());
    }
}

TEST_P(ScriptValueConversion, RequestedTypes)
{
    // A request fixes the result's type even when the source does not fit: 5 as Object is a null
    // object, and an Int8Array as Uint8 is an empty Uint8 value, not its bytes reinterpreted.
    // Requests for Undefined or for an unknown type number give Undefined.
    struct {
        const char* source;
        ScriptValueType requested;
        ScriptValueType type;
        const char* text;
        uint32_t count;
    } cases[] = {
        { "NaN", ScriptValueType::Number, ScriptValueType::Number, "0.000000", 0 },
        { "'3.5'", ScriptValueType::Number, ScriptValueType::Number, "3.500000", 0 },
        { "0", ScriptValueType::Boolean, ScriptValueType::Boolean, "false", 0 },
        { "12", ScriptValueType::String, ScriptValueType::String, "12", 2 },
        { "5", ScriptValueType::Object, ScriptValueType::Object, "null", 0 },
        { "new Uint8ClampedArray(4)", ScriptValueType::Uint8, ScriptValueType::Uint8, "", 4 },
        { "new Int8Array(4)", ScriptValueType::Uint8, ScriptValueType::Uint8, "", 0 },
        { "new BigInt64Array(2)", ScriptValueType::Int32, ScriptValueType::Int32, "", 0 },
        { "({})", ScriptValueType::Float32, ScriptValueType::Float32, "", 0 },
        { "[1]", ScriptValueType(7), ScriptValueType::Undefined, "undefined", 0 },
        { "[1]", ScriptValueType::Undefined, ScriptValueType::Undefined, "undefined", 0 },
    };
    for (const auto& c : cases) {
        // The requested type is part of the trace because one source, "[1]", appears with two
        // requests.
        SCOPED_TRACE(testing::Message() << c.source << " as " << uint32_t(c.requested));
        ScriptValue value = jsValueToScriptValueAs(ctx(), eval(c.source), c.requested);
        EXPECT_EQ(c.type, value.type());
        EXPECT_EQ(c.text, value.toString());
        EXPECT_EQ(c.count, value.count());
        // An empty typed result has nothing to own and must report itself as borrowed.
        if (isTypedScriptValueType(c.type) && !c.count) {
            EXPECT_TRUE(value.isBorrowed());
        }
    }
}

TEST_P(ScriptValueConversion, ObjectArraysAndNativeObjects)
{
    auto object = test::TestObject::create();
    JSValueRef wrapper = coreObjectToJSValue(ctx(), object.get());
    // The script below looks the wrapper up by this name, so it must be set before the evaluation.
    setGlobal("native", wrapper);
    // Takes one element of each kind: a native object's wrapper, a plain object, and a number,
    // which has no object and leaves a null slot.
    ScriptValue list = jsValueToScriptValueAs(ctx(), eval("[native, {}, 3]"), ScriptValueType::ObjectArray);
    ASSERT_EQ(3u, list.count());
    EXPECT_EQ(object.get(), list.objectArrayValue()[0]);
    EXPECT_NE(nullptr, list.objectArrayValue()[1]); // a holder of the plain object
    EXPECT_EQ(nullptr, list.objectArrayValue()[2]);
    // On the way back, the first element must be the very wrapper handed out earlier, and the null
    // slot becomes script null instead of being dropped.
    setGlobal("v", scriptValueToJSValue(ctx(), list));
    EXPECT_TRUE(evalBool("v.length === 3 && v[0] === native && typeof v[1] === 'object' && v[2] === null"));
    // Having a length is not enough: an object that is no array gives an empty list.
    EXPECT_EQ(0u, jsValueToScriptValueAs(ctx(), eval("({ length: 2 })"), ScriptValueType::ObjectArray).count());
}

INSTANTIATE_TEST_SUITE_P(Modes, ScriptValueConversion,
    ::testing::Values(Mode::FastValueBits, Mode::ApiOnly, Mode::LegacyTypedArrays), [](const auto& info) {
        // GoogleTest puts these into the test names, so they must be unique and hold only letters,
        // digits or underscores.
        return info.param == Mode::FastValueBits ? "FastValueBits"
            : info.param == Mode::ApiOnly        ? "ApiOnly"
                                                 : "LegacyTypedArrays";
    });

} // namespace
