/*
 * Checks the functions that read a script value's type, number, integer and boolean, and the one
 * that makes a number value, against tables of expected results in a live script context. The
 * parameterized suite runs the same tables with fast value bits on and off, so both paths are held
 * to the same answers. The path is chosen in SetUp, before the context is started and probed. A
 * second suite looks at the encoded bits themselves and at a capability switched off, and the last
 * test needs no context at all.
 */
#include "ScriptTestContext.h"

#include <bit>
#include <cmath>
#include <limits>

using namespace vorel;

namespace {

// Every engine value function runs on both paths and must agree with the table.
class ScriptValueEncoding : public test::ScriptTest, public ::testing::WithParamInterface<bool> {
protected:
    // Replaces the base SetUp, which would start with default capabilities. TearDown is inherited
    // and stops the context started here.
    void SetUp() override
    {
        EngineCapabilities capabilities;
        capabilities.fastValueBits = GetParam();
        start(capabilities);
        // A fatal failure in SetUp keeps the test body from running, so a run named for one path
        // cannot pass on the other.
        ASSERT_EQ(GetParam(), valueEncoding().fastValueBits);
    }
};

TEST_P(ScriptValueEncoding, ReadsScriptValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The int32 column drops the fraction and keeps the low 32 bits: 4294967301.7 becomes
    // 4294967301, which is 2^32 + 5, so 5. For 2147483648 those bits are 0x80000000, the smallest
    // int32.
    struct {
        const char* source;
        JSType type;
        double number; // NaN: expect NaN
        int32_t int32;
        bool boolean;
    } cases[] = {
        { "undefined", kJSTypeUndefined, 0, 0, false },
        { "null", kJSTypeNull, 0, 0, false },
        { "true", kJSTypeBoolean, 1, 1, true },
        { "false", kJSTypeBoolean, 0, 0, false },
        { "0", kJSTypeNumber, 0, 0, false },
        { "-7", kJSTypeNumber, -7, -7, true },
        { "1.9", kJSTypeNumber, 1.9, 1, true },
        { "-1.9", kJSTypeNumber, -1.9, -1, true },
        { "NaN", kJSTypeNumber, nan, 0, true }, // NaN reads as true
        { "4294967296 + 5.7", kJSTypeNumber, 4294967301.7, 5, true },
        { "2147483648", kJSTypeNumber, 2147483648.0, -2147483647 - 1, true },
        { "1e30", kJSTypeNumber, 1e30, -1, true },
        { "-1e30", kJSTypeNumber, -1e30, 0, true },
        { "Infinity", kJSTypeNumber, INFINITY, -1, true },
        { "'12'", kJSTypeString, 12, 12, true },
        { "''", kJSTypeString, 0, 0, false },
        { "({})", kJSTypeObject, nan, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        JSValueRef value = eval(c.source);
        EXPECT_EQ(c.type, jsValueGetType(ctx(), value));
        EXPECT_EQ(c.type == kJSTypeObject, jsValueIsObject(ctx(), value));
        // NaN is unequal to itself, so EXPECT_EQ could not pass for it.
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(jsValueToDouble(ctx(), value)));
        else
            EXPECT_EQ(c.number, jsValueToDouble(ctx(), value));
        EXPECT_EQ(c.int32, jsValueToInt32(ctx(), value));
        // The unsigned reading has the same 32 bits: -7 is expected as 4294967289.
        EXPECT_EQ(uint32_t(c.int32), jsValueToUInt32(ctx(), value));
        EXPECT_EQ(c.boolean, jsValueToBool(ctx(), value));
    }
}

TEST_P(ScriptValueEncoding, MissingValueReadsAsNull)
{
    EXPECT_EQ(kJSTypeNull, jsValueGetType(ctx(), nullptr));
    EXPECT_FALSE(jsValueIsObject(ctx(), nullptr));
    EXPECT_FALSE(jsValueIsArray(ctx(), nullptr));
    EXPECT_EQ(0, jsValueToDouble(ctx(), nullptr));
    EXPECT_EQ(0, jsValueToInt32(ctx(), nullptr));
    EXPECT_FALSE(jsValueToBool(ctx(), nullptr));
}

TEST_P(ScriptValueEncoding, MadeNumbersAreWhatScriptsSee)
{
    // -0 needs Object.is, since -0 === 0 is true in script. The NaN with payload bits matters
    // because JavaScriptCore packs values of other types into bit patterns a double could also
    // have.
    struct {
        double number;
        const char* check; // evaluated with the number as n
    } cases[] = {
        { 3.0, "n === 3" },
        { -0.0, "Object.is(n, -0)" },
        { 0.5, "n === 0.5" },
        { 2147483648.0, "n === 2147483648" },
        { -2147483648.0, "n === -2147483648" },
        { std::numeric_limits<double>::quiet_NaN(), "Number.isNaN(n)" },
        { std::bit_cast<double>(uint64_t(0xfff8000000000123)), "Number.isNaN(n)" }, // a NaN with payload bits
        { INFINITY, "n === Infinity" },
        { 1e300, "n === 1e300" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        setGlobal("n", makeJSNumber(ctx(), c.number));
        EXPECT_TRUE(evalBool(c.check));
        EXPECT_EQ(kJSTypeNumber, JSValueGetType(ctx(), makeJSNumber(ctx(), c.number)));
    }
}

TEST_P(ScriptValueEncoding, IsArray)
{
    EXPECT_TRUE(jsValueIsArray(ctx(), eval("[1, 2]")));
    EXPECT_FALSE(jsValueIsArray(ctx(), eval("({ length: 2 })")));
    EXPECT_FALSE(jsValueIsArray(ctx(), eval("new Int8Array(2)")));
    EXPECT_FALSE(jsValueIsArray(ctx(), eval("3")));
}

INSTANTIATE_TEST_SUITE_P(Paths, ScriptValueEncoding, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? "FastValueBits" : "ApiOnly"; });

class ScriptValueEncodingBits : public test::ScriptTest { };

TEST_F(ScriptValueEncodingBits, SmallIntegersKeepTheInt32Form)
{
    ASSERT_TRUE(valueEncoding().fastValueBits) << "the engine's encoding was not recognised";
    // Moves the tag to the upper half, where the comparison below expects it. The number sits in
    // the lower half, so -1 must not spread its sign bits into the tag.
    const uint64_t tag = uint64_t(valueEncoding().int32Tag) << 32;
    struct {
        double number;
        // False for -0.0, although it compares equal to 0.0, because an integer would lose the
        // sign.
        bool int32Form;
    } cases[]
        = { { 3.0, true }, { -1.0, true }, { 0.0, true }, { -0.0, false }, { 0.5, false }, { 2147483648.0, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto bits = uint64_t(reinterpret_cast<uintptr_t>(makeJSNumber(ctx(), c.number)));
        EXPECT_EQ(c.int32Form, (bits & 0xffffffff00000000ull) == tag);
        // The engine makes the same bits.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(JSValueMakeNumber(ctx(), c.number)), bits);
    }
}

TEST_F(ScriptValueEncodingBits, HasIsArrayOffUsesInstanceof)
{
    EngineCapabilities capabilities;
    capabilities.hasIsArray = false;
    // SetUp has already started a context with default capabilities, and a changed capability
    // takes effect when a context is started.
    restart(capabilities);
    EXPECT_TRUE(jsValueIsArray(ctx(), eval("[1]")));
    EXPECT_FALSE(jsValueIsArray(ctx(), eval("({})")));
}

TEST(ScriptValueEncodingConversion, Int32ConversionClamps)
{
    // The edge of the int64 range is 2^63: 9223372036854775808.0 is one past INT64_MAX and
    // saturates to give -1, while its negative is exactly INT64_MIN, whose low 32 bits are zero.
    struct {
        double number;
        int32_t expected;
    } cases[] = {
        { 0, 0 },
        { 5.7, 5 },
        { -5.7, -5 },
        { 4294967301.7, 5 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { 1e30, -1 }, // saturates at INT64_MAX, whose low 32 bits are all ones
        { -1e30, 0 }, // saturates at INT64_MIN
        { INFINITY, -1 },
        { -INFINITY, 0 },
        { 9223372036854775808.0, -1 },
        { -9223372036854775808.0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.expected, doubleToInt32(c.number));
    }
}

} // namespace
