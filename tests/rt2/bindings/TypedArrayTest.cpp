/*
 * Runs the typed-array bindings inside a real script engine, once with native typed-array support
 * and once with it switched off. Arrays come from evaluated script text or from the makeTypedArray
 * functions, and are read back through readTypedArrayBytes or the view classes, so each
 * expectation holds in both modes unless a test branches on isLegacy(). A second fixture stays in
 * legacy mode and lets scripts tamper with what that mode reads: the type marker, the length
 * properties and the global state object.
 */
#include "ScriptTestContext.h"

#include "rt2/bindings/TypedArray.h"
#include "rt2/bindings/TypedArrayLegacy.h"
#include "rt2/bindings/TypedArrayView.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace vorel;

namespace {

// The parameter is true for native mode and false for legacy mode.
class TypedArray : public test::ScriptTest, public ::testing::WithParamInterface<bool> {
protected:
    // The base SetUp is not called: start() runs with the capabilities of this mode instead.
    void SetUp() override
    {
        EngineCapabilities capabilities;
        capabilities.nativeTypedArrays = GetParam();
        start(capabilities);
    }
    bool isLegacy() const { return !GetParam(); }
};

TEST_P(TypedArray, KindsOfValues)
{
    // The None rows include an object without a prototype chain and a plain number: both must give
    // None, not an error, when they are probed for a kind.
    struct {
        const char* source;
        TypedArrayKind kind;
    } cases[] = {
        { "new Int8Array(1)", TypedArrayKind::Int8Array },
        { "new Uint8ClampedArray(1)", TypedArrayKind::Uint8ClampedArray },
        { "new Float64Array(1)", TypedArrayKind::Float64Array },
        { "new ArrayBuffer(1)", TypedArrayKind::ArrayBuffer },
        { "new DataView(new ArrayBuffer(1))", TypedArrayKind::None },
        { "({})", TypedArrayKind::None },
        { "Object.create(null)", TypedArrayKind::None },
        { "[1, 2]", TypedArrayKind::None },
        { "7", TypedArrayKind::None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(c.kind, jsValueGetTypedArrayType(ctx(), eval(c.source)));
    }
}

TEST_P(TypedArray, BigIntArraysReadAsNone)
{
    // 64-bit integer arrays are real typed arrays without a TypedArrayKind here, so a view must
    // stay empty and not hand out their bytes under another element type.
    for (const char* source : { "new BigInt64Array(2)", "new BigUint64Array(2)" }) {
        SCOPED_TRACE(source);
        JSValueRef value = eval(source);
        EXPECT_EQ(TypedArrayKind::None, jsValueGetTypedArrayType(ctx(), value));
        TypedArrayView view(ctx(), value);
        EXPECT_EQ(TypedArrayViewType::None, view.type());
        EXPECT_EQ(nullptr, view.data());
    }
}

TEST_P(TypedArray, CopiesOfEverySize)
{
    // Sizes around the legacy mode's word threshold (32 bytes), with trailing
    // bytes, and past one apply chunk (16384 words).
    for (size_t size : { size_t(1), size_t(10), size_t(31), size_t(32), size_t(33), size_t(100000) }) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size);
        // 131 is odd, so any 256 bytes in a row are all different and a shifted or swapped word
        // shows: the pattern starts 7, 138, 13.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 131 + 7);
        // The false leaves ownership of the bytes with the vector; AdoptedDataBelongsToTheArray
        // passes true.
        JSValueRef array = makeTypedArray(ctx(), TypedArrayKind::Uint8Array, bytes.data(), size, false);
        ASSERT_EQ(TypedArrayKind::Uint8Array, jsValueGetTypedArrayType(ctx(), array));
        setGlobal("v", array);
        // The last byte is the one at risk when a size is no multiple of four: for 33 bytes it is
        // v[32], 32 * 131 + 7 = 4199, stored as 103.
        EXPECT_TRUE(evalBool("v.length === " + std::to_string(size) + " && v[" + std::to_string(size - 1)
            + "] === " + std::to_string(bytes[size - 1])));
        TypedArrayBytes read = readTypedArrayBytes(ctx(), const_cast<JSObjectRef>(array), TypedArrayKind::Uint8Array);
        ASSERT_EQ(size, read.byteLength());
        // Legacy mode has to collect the bytes into a copy that the result owns; native mode only
        // points at the array's storage.
        EXPECT_EQ(isLegacy(), read.isOwned());
        EXPECT_EQ(0, std::memcmp(bytes.data(), read.data(), size));
    }
}

TEST_P(TypedArray, AdoptedDataBelongsToTheArray)
{
    // The block comes from malloc and is given away by the true below, so the test must not free
    // it. The values need the sign and more than 16 bits.
    auto* data = static_cast<int32_t*>(std::malloc(8));
    data[0] = -5;
    data[1] = 70000;
    setGlobal("v", makeTypedArray(ctx(), TypedArrayKind::Int32Array, data, 8, true));
    EXPECT_TRUE(evalBool("v instanceof Int32Array && v.join() === '-5,70000'"));
    // Leak checking (the sanitizer build) verifies that the engine frees it.
}

TEST_P(TypedArray, NoCopyArraysShareTheCallersBytes)
{
    uint8_t bytes[4] = { 1, 2, 3, 4 };
    JSValueRef array = makeTypedArrayNoCopy(ctx(), TypedArrayKind::Uint8Array, bytes, sizeof bytes);
    // Without native support there is no way to share memory with the script, so the call answers
    // undefined and makes no copy in its place.
    if (isLegacy()) {
        EXPECT_TRUE(JSValueIsUndefined(ctx(), array));
        return;
    }
    setGlobal("v", array);
    eval("v[0] = 9");
    EXPECT_EQ(9, bytes[0]);
}

TEST_P(TypedArray, ViewsReadOnlyTheirWindow)
{
    eval("var whole = new Uint8Array([0, 1, 2, 3, 4, 5, 6, 7]);");
    // subarray(2, 5) starts at byte 2 of the shared buffer and ends before 5. A view that ignored
    // the byte offset would read 0 first, not 2.
    TypedArrayView view(ctx(), eval("whole.subarray(2, 5)"));
    ASSERT_EQ(3u, view.byteLength());
    EXPECT_EQ(TypedArrayViewType::Uint8, view.type());
    EXPECT_EQ(2, view.dataAs<uint8_t>()[0]);
    EXPECT_EQ(4, view.dataAs<uint8_t>()[2]);
}

TEST_P(TypedArray, DetachedBufferGivesAnEmptyView)
{
    if (!evalBool("typeof ArrayBuffer.prototype.transfer === 'function'"))
        GTEST_SKIP() << "the engine cannot detach buffers from scripts";
    // transfer() moves the 16 bytes to a new buffer and detaches the old one, so the Float32Array
    // has no storage left to point at.
    eval("var buffer = new ArrayBuffer(16); var detached = new Float32Array(buffer); buffer.transfer();");
    TypedArrayView view(ctx(), eval("detached"));
    EXPECT_EQ(nullptr, view.data());
    EXPECT_EQ(0u, view.byteLength());
}

TEST_P(TypedArray, ElementViewsOfPlainArrays)
{
    // A plain array is converted element by element, 5 * 4 = 20 bytes. Fractions are cut toward
    // zero, text that is no number gives 0, and 1e30 gives -1, where the script's own conversion
    // (1e30 | 0) would give 0.
    Int32ArrayView ints(ctx(), eval("[1.9, 'not a number', 3, -2.5, 1e30]"));
    ASSERT_EQ(20u, ints.byteLength());
    EXPECT_EQ(TypedArrayViewType::Int32, ints.type());
    const int32_t expected[] = { 1, 0, 3, -2, -1 };
    EXPECT_EQ(0, std::memcmp(expected, ints.data(), sizeof expected));

    Float32ArrayView floats(ctx(), eval("[0.5, NaN]"));
    ASSERT_EQ(8u, floats.byteLength());
    EXPECT_EQ(0.5f, floats.dataAs<float>()[0]);
    // NaN becomes 0 here too, although a float could hold it.
    EXPECT_EQ(0.0f, floats.dataAs<float>()[1]);

    Int32ArrayView typed(ctx(), eval("new Int32Array([7, 8])"));
    EXPECT_EQ(8u, typed.byteLength());
    EXPECT_EQ(8, typed.dataAs<int32_t>()[1]);

    // Only plain arrays are converted. A typed array of another kind gives an empty view.
    Int32ArrayView other(ctx(), eval("new Float32Array(2)"));
    EXPECT_EQ(TypedArrayViewType::None, other.type());
    EXPECT_EQ(nullptr, other.data());
}

TEST_P(TypedArray, WritableViewsReachTheScript)
{
    eval("var pixels = new Uint8Array(6); var plain = [9, 9, 9]; var words = new Uint32Array(3);");
    {
        // The views end with this block, before the script looks at the arrays. The one over the
        // plain array works on a buffer of its own, whose contents must have reached the script by
        // then.
        Uint8ArrayView view(ctx(), eval("pixels"));
        ASSERT_EQ(6u, view.byteLength());
        std::memcpy(view.data(), "\x01\x02\x03\x04\x05\xff", 6);
        Uint8ArrayView plainView(ctx(), eval("plain"));
        ASSERT_EQ(3u, plainView.byteLength());
        EXPECT_EQ(0, plainView.dataAs<uint8_t>()[0]); // an output buffer, zero-filled
        plainView.dataAs<uint8_t>()[1] = 200;
        MutableTypedArrayView wordsView(ctx(), eval("words"));
        ASSERT_EQ(12u, wordsView.byteLength());
        // The value is above 2^31, so the script reads it back unchanged only if the word stays
        // unsigned.
        wordsView.dataAs<uint32_t>()[2] = 0xdeadbeef;
    }
    EXPECT_TRUE(evalBool("pixels.join() === '1,2,3,4,5,255'"));
    EXPECT_TRUE(evalBool("plain.join() === '0,200,0'"));
    EXPECT_TRUE(evalBool("words[2] === 0xdeadbeef && words[0] === 0"));
}

// The generator names the runs, so a failure reads Modes/TypedArray.KindsOfValues/Legacy.
INSTANTIATE_TEST_SUITE_P(Modes, TypedArray, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? "Native" : "Legacy"; });

class TypedArrayLegacyMode : public test::ScriptTest {
protected:
    void SetUp() override
    {
        EngineCapabilities capabilities;
        capabilities.nativeTypedArrays = false;
        start(capabilities);
    }
};

TEST_F(TypedArrayLegacyMode, PlainObjectsHaveNoKind)
{
    EXPECT_EQ(TypedArrayKind::None, legacyTypedArrayKind(ctx(), eval("({})")));
    // The marker counts only when it names a kind: 0, 11 and the fraction 2.5 do not.
    EXPECT_EQ(TypedArrayKind::None, legacyTypedArrayKind(ctx(), eval("({ __ejTypedArrayType: 0 })")));
    EXPECT_EQ(TypedArrayKind::None, legacyTypedArrayKind(ctx(), eval("({ __ejTypedArrayType: 11 })")));
    EXPECT_EQ(TypedArrayKind::None, legacyTypedArrayKind(ctx(), eval("({ __ejTypedArrayType: 2.5 })")));
    EXPECT_EQ(TypedArrayKind::Int16Array, legacyTypedArrayKind(ctx(), eval("new Int16Array(1)")));
    // Object.keys lists enumerable names, so the marker has to be hidden from it.
    EXPECT_FALSE(evalBool("Object.keys(Int8Array.prototype).includes('__ejTypedArrayType')"));
}

TEST_F(TypedArrayLegacyMode, TamperedLengthsNeverWritePastTheCopy)
{
    // A script that lies about an array's length must not make the collector
    // write more words than the copy holds (the sanitizer build checks the heap).
    eval("Object.defineProperty(Int32Array.prototype, 'length', { get() { return 4096; } });"
         "var small = new Uint8Array(40); small.fill(7);");
    // 40 bytes are past the 32-byte threshold, so the copy travels as ten 32-bit words, against
    // the 4096 that the getter claims.
    TypedArrayBytes copy = copyLegacyTypedArray(ctx(), evalObject("small"));
    ASSERT_EQ(40u, copy.byteLength());
    EXPECT_EQ(7, static_cast<uint8_t*>(copy.data())[39]);

    // A negative byteLength must end the copy before it is used as a size.
    eval("Object.defineProperty(Uint8Array.prototype, 'byteLength', { get() { return -1; } });");
    EXPECT_EQ(nullptr, copyLegacyTypedArray(ctx(), evalObject("small")).data());
}

TEST_F(TypedArrayLegacyMode, ReplacedStateIsNotTrusted)
{
    eval("__ejTypedArrayState = {};");
    // With its state gone the legacy copy cannot collect words and gives nothing.
    EXPECT_EQ(nullptr, copyLegacyTypedArray(ctx(), evalObject("new Uint8Array(64)")).data());
}

} // namespace
