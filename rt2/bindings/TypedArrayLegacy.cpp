// The legacy typed-array mode. Only script-level operations touch the arrays, so
// every length that comes back from a script is checked before native memory is
// sized by it, and the collector never writes past the buffer it was given,
// whatever a script has done to the typed-array prototypes.
#include "rt2/bindings/TypedArrayLegacy.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValueEncoding.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vorel {

namespace {

// Moves bytes between native memory and script typed arrays by viewing an array as 32-bit words
// and its tail as single bytes. Installation stamps a kind number on the typed-array prototypes
// and parks one state object on the global; later kind lookups and word copies depend on these, so
// it has to run first. A copy out sizes a zeroed buffer from byteLength, points the state's cursor
// and end at it, and lets a native callback fill it from its call arguments. Writing goes the
// other way, through a plain array handed to the view's set method.
constexpr uint32_t chunkWords = 16384;
constexpr double maxIndex = 9007199254740991.0;

// The window that a running copy fills: collect writes at cursor and moves it toward end. Both are
// null between copies, which is how collect knows that no copy is under way.
struct LegacyTypedArrayState {
    uint8_t* cursor { nullptr };
    uint8_t* end { nullptr };
    JSObjectRef collector { nullptr }; // protected for the life of the context
    JSObjectRef apply { nullptr }; // protected as well: scripts may delete Function.prototype.apply
};

const JSString& kindTagName()
{
    static const JSString name("__ejTypedArrayType");
    return name;
}

const JSString& stateName()
{
    static const JSString name("__ejTypedArrayState");
    return name;
}

// Indexed by the numeric value of the kind, so the order must follow TypedArrayKind: Uint8Array is
// 3 and finds the fourth entry. None (10) has no entry and must not be passed.
const JSString& constructorName(TypedArrayKind kind)
{
    static const JSString names[] = {
        JSString("Int8Array"),
        JSString("Int16Array"),
        JSString("Int32Array"),
        JSString("Uint8Array"),
        JSString("Uint8ClampedArray"),
        JSString("Uint16Array"),
        JSString("Uint32Array"),
        JSString("Float32Array"),
        JSString("Float64Array"),
        JSString("ArrayBuffer"),
    };
    return names[int32_t(kind)];
}

// Runs when the engine reclaims the state object, which has owned the record since installation
// released it.
void finalizeState(JSObjectRef object)
{
    delete static_cast<LegacyTypedArrayState*>(JSObjectGetPrivate(object));
}

JSClassRef stateClass()
{
    // Made on first use and kept for the process: the class checks compare against this one
    // reference, so it must not change between calls.
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "LegacyTypedArrayState";
        definition.finalize = finalizeState;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

// The state object and its record; the class check keeps a script that replaced
// the global from handing us someone else's private data.
JSObjectRef stateObject(JSContextRef ctx, LegacyTypedArrayState** state)
{
    JSValueRef value = JSObjectGetProperty(ctx, JSContextGetGlobalObject(ctx), stateName().get(), nullptr);
    if (!value || !JSValueIsObjectOfClass(ctx, value, stateClass()))
        return nullptr;
    auto* object = const_cast<JSObjectRef>(value);
    *state = static_cast<LegacyTypedArrayState*>(JSObjectGetPrivate(object));
    return *state ? object : nullptr;
}

// The native end of collector.apply(state, chunk): self is the state object and argv holds the
// chunk's elements. With another self, or while no copy is running, it returns undefined and
// writes nothing.
JSValueRef collect(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    if (!self || !JSValueIsObjectOfClass(ctx, self, stateClass()))
        return JSValueMakeUndefined(ctx);
    auto* state = static_cast<LegacyTypedArrayState*>(JSObjectGetPrivate(self));
    if (!state || !state->cursor)
        return JSValueMakeUndefined(ctx);
    for (size_t i = 0; i < argc; ++i) {
        // Checked for each element because argc is decided on the script side: a replaced subarray
        // may return more elements than were asked for. With 8 bytes left, a third word is logged
        // and dropped along with the rest.
        if (state->end - state->cursor < 4) {
            log(LogLevel::Error, "typed array copy: more elements than the array's byteLength");
            break;
        }
        // The shifts fix the byte order as little-endian whatever the host uses: -2 becomes
        // 0xFFFFFFFE and is stored as FE FF FF FF.
        const uint32_t word = uint32_t(jsValueToInt32(ctx, argv[i]));
        const uint8_t bytes[4] = { uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24) };
        std::memcpy(state->cursor, bytes, 4);
        state->cursor += 4;
    }
    return makeJSNumber(ctx, double(argc));
}

// Null when the global has no object under that name. Installation then skips the kind, and making
// an array of it gives undefined.
JSObjectRef constructorOf(JSContextRef ctx, TypedArrayKind kind)
{
    JSValueRef value = JSObjectGetProperty(ctx, JSContextGetGlobalObject(ctx), constructorName(kind).get(), nullptr);
    return value && JSValueIsObject(ctx, value) ? const_cast<JSObjectRef>(value) : nullptr;
}

JSObjectRef construct(JSContextRef ctx, JSObjectRef constructor, size_t argc, const JSValueRef argv[])
{
    JSValueRef exception = nullptr;
    JSObjectRef object = JSObjectCallAsConstructor(ctx, constructor, argc, argv, &exception);
    if (exception) {
        reportJSException(ctx, exception);
        return nullptr;
    }
    return object;
}

// Null means that the read threw, for example in a getter. A missing property is different: it
// comes back as the script value undefined, which is a non-null reference.
JSValueRef property(JSContextRef ctx, JSObjectRef object, const char* name)
{
    JSString string(name);
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectGetProperty(ctx, object, string.get(), &exception);
    if (exception) {
        reportJSException(ctx, exception);
        return nullptr;
    }
    return value;
}

// A script-supplied length or offset as an integer; nullopt-like -1 when it is
// not a non-negative integer within the safe range.
int64_t toIndex(JSContextRef ctx, JSValueRef value)
{
    if (!value || jsValueGetType(ctx, value) != kJSTypeNumber)
        return -1;
    const double number = jsValueToDouble(ctx, value);
    // The negated comparison makes NaN fail too. 12 passes, while -1, 2.5 and infinity give -1;
    // the upper limit also keeps the cast to int64_t in range.
    if (!(number >= 0) || number > maxIndex || number != std::trunc(number))
        return -1;
    return int64_t(number);
}

// Null covers a missing or non-object member as well as a throw. A method without a result, such
// as set, still gives a non-null undefined, so a null check is enough to detect failure.
JSValueRef callMethod(JSContextRef ctx, JSObjectRef object, const char* name, size_t argc, const JSValueRef argv[])
{
    JSValueRef function = property(ctx, object, name);
    if (!function || !JSValueIsObject(ctx, function))
        return nullptr;
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(ctx, const_cast<JSObjectRef>(function), object, argc, argv, &exception);
    if (exception) {
        reportJSException(ctx, exception);
        return nullptr;
    }
    return result;
}

// The buffer must have room for words * 4 bytes. True means that no call failed, not that every
// word arrived: a view that delivers fewer leaves the rest of the buffer as it was.
bool collectWords(JSContextRef ctx, JSObjectRef view, uint8_t* buffer, uint64_t words)
{
    LegacyTypedArrayState* state = nullptr;
    JSObjectRef stateObjectRef = stateObject(ctx, &state);
    if (!stateObjectRef)
        return false;
    state->cursor = buffer;
    state->end = buffer + words * 4;
    bool ok = true;
    for (uint64_t start = 0; start < words && ok; start += chunkWords) {
        JSObjectRef chunk = view;
        // Long views are split because apply turns each element into a call argument, and engines
        // limit how many a call can take. For 40000 words the slices start at 0, 16384 and 32768;
        // the last asks for an end of 49152, which subarray clamps to the view's length, leaving
        // 7232 words. A view below 16384 words is passed whole.
        if (words >= chunkWords) {
            const JSValueRef bounds[]
                = { makeJSNumber(ctx, double(start)), makeJSNumber(ctx, double(start + chunkWords)) };
            JSValueRef sub = callMethod(ctx, view, "subarray", 2, bounds);
            ok = sub && JSValueIsObject(ctx, sub);
            chunk = ok ? const_cast<JSObjectRef>(sub) : nullptr;
        }
        if (ok) {
            const JSValueRef arguments[] = { stateObjectRef, chunk };
            JSValueRef exception = nullptr;
            // Amounts to collector.apply(state, chunk), using the apply saved at installation. The
            // cursor carries over from call to call, so chunks land one after another and must be
            // sent in ascending order.
            JSObjectCallAsFunction(ctx, state->apply, state->collector, 2, arguments, &exception);
            if (exception) {
                reportJSException(ctx, exception);
                ok = false;
            }
        }
    }
    // Reset on failure as well: the caller frees the buffer then, and a later collect call must
    // not find a pointer into it.
    state->cursor = nullptr;
    state->end = nullptr;
    return ok;
}

} // namespace

void installLegacyTypedArraySupport(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    JSString prototypeName("prototype");
    for (int32_t kind = 0; kind <= int32_t(TypedArrayKind::ArrayBuffer); ++kind) {
        JSObjectRef constructor = constructorOf(ctx, TypedArrayKind(kind));
        JSValueRef prototype
            = constructor ? JSObjectGetProperty(ctx, constructor, prototypeName.get(), nullptr) : nullptr;
        if (!prototype || !JSValueIsObject(ctx, prototype))
            continue;
        // Stored as kind + 1, so tags run from 1 to 10 and an Int8Array (0) carries 1. Instances
        // inherit the tag through the prototype chain, and DontEnum keeps it out of for-in loops.
        JSObjectSetProperty(ctx, const_cast<JSObjectRef>(prototype), kindTagName().get(),
            JSValueMakeNumber(ctx, kind + 1), kJSPropertyAttributeDontEnum, nullptr);
    }

    auto state = std::make_unique<LegacyTypedArrayState>();
    JSString callbackName("Callback");
    state->collector = JSObjectMakeFunctionWithCallback(ctx, callbackName.get(), collect);
    JSValueProtect(ctx, state->collector);
    JSValueRef apply = property(ctx, state->collector, "apply");
    // Without apply a chunk cannot be spread into arguments, so no state object is installed. The
    // unique_ptr frees the record on return, and collectWords later fails because it finds no
    // state.
    if (!apply || !JSValueIsObject(ctx, apply)) {
        log(LogLevel::Error, "typed array support: Function.prototype.apply is missing");
        JSValueUnprotect(ctx, state->collector);
        return;
    }
    state->apply = const_cast<JSObjectRef>(apply);
    JSValueProtect(ctx, state->apply);
    // From here the state object owns the record and the global property keeps that object alive;
    // finalizeState deletes the record.
    JSObjectRef object = JSObjectMake(ctx, stateClass(), state.release());
    JSObjectSetProperty(ctx, global, stateName().get(), object, kJSPropertyAttributeDontEnum, nullptr);
}

TypedArrayKind legacyTypedArrayKind(JSContextRef ctx, JSValueRef value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!jsValueIsObject(ctx, value))
        return TypedArrayKind::None;
    JSValueRef exception = nullptr;
    JSValueRef tag = JSObjectGetProperty(ctx, const_cast<JSObjectRef>(value), kindTagName().get(), &exception);
    if (exception) {
        std::printf("Failed typedArrayType\n");
        reportJSException(ctx, exception);
        return TypedArrayKind::None;
    }
    if (!tag || jsValueGetType(ctx, tag) != kJSTypeNumber)
        return TypedArrayKind::None;
    const double number = jsValueToDouble(ctx, tag);
    // Scripts can put this property on their own objects, so the number is checked before it
    // becomes an enum value: 4 gives Uint8Array (3), while 0, 11, 2.5 and NaN give None.
    if (!(number >= 1 && number <= 10) || number != std::trunc(number))
        return TypedArrayKind::None;
    return TypedArrayKind(int32_t(number) - 1);
}

// A new view starts at the object's own byteOffset, not at the start of its buffer, so it covers
// the same bytes as the object. The count is in elements of the wanted kind: 32 bytes seen as an
// Int32Array need 8. It is ignored when the object is returned as it is.
JSObjectRef legacyTypedArrayView(JSContextRef ctx, JSObjectRef object, TypedArrayKind kind, double count)
{
    VOREL_ASSERT_MAIN_THREAD();
    const TypedArrayKind own = legacyTypedArrayKind(ctx, object);
    if (own == kind)
        return object;
    JSObjectRef constructor = constructorOf(ctx, kind);
    if (!constructor || own == TypedArrayKind::None)
        return nullptr;
    // An ArrayBuffer has no buffer or byteOffset property, so it is itself the first argument,
    // with offset 0.
    if (own == TypedArrayKind::ArrayBuffer) {
        const JSValueRef arguments[] = { object, makeJSNumber(ctx, 0), makeJSNumber(ctx, count) };
        return construct(ctx, constructor, 3, arguments);
    }
    JSValueRef buffer = property(ctx, object, "buffer");
    JSValueRef offset = property(ctx, object, "byteOffset");
    if (!buffer || !offset)
        return nullptr;
    const JSValueRef arguments[] = { buffer, offset, makeJSNumber(ctx, count) };
    return construct(ctx, constructor, 3, arguments);
}

int64_t legacyTypedArrayByteLength(JSContextRef ctx, JSObjectRef object)
{
    VOREL_ASSERT_MAIN_THREAD();
    return toIndex(ctx, property(ctx, object, "byteLength"));
}

// Copies whole words first and the remainder byte by byte. For 35 bytes, 8 words cover offsets 0
// to 31 and the loop reads 32 to 34; an array of 31 bytes goes through the loop entirely.
TypedArrayBytes copyLegacyTypedArray(JSContextRef ctx, JSObjectRef object)
{
    VOREL_ASSERT_MAIN_THREAD();
    const int64_t size = legacyTypedArrayByteLength(ctx, object);
    if (size <= 0)
        return {};
    // Zero-filled, so that words a tampered view failed to deliver read as 0.
    auto* buffer = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
    if (!buffer) {
        log(LogLevel::Error, "typed array copy: out of memory for %lld bytes", static_cast<long long>(size));
        return {};
    }
    // Takes ownership before any script call, so each early return below frees the buffer.
    TypedArrayBytes bytes(buffer, size_t(size), true);
    const uint64_t words = size >= 32 ? uint64_t(size) / 4 : 0;
    if (words) {
        JSObjectRef view = legacyTypedArrayView(ctx, object, TypedArrayKind::Int32Array, double(words));
        if (!view || !collectWords(ctx, view, buffer, words))
            return {};
    }
    if (uint64_t(size) > words * 4) {
        // This view spans the whole array, not just the tail, so the same index works for the view
        // and the buffer.
        JSObjectRef view = legacyTypedArrayView(ctx, object, TypedArrayKind::Uint8Array, double(size));
        if (!view)
            return {};
        for (uint64_t i = words * 4; i < uint64_t(size); ++i)
            buffer[i] = uint8_t(jsValueToInt32(ctx, JSObjectGetPropertyAtIndex(ctx, view, unsigned(i), nullptr)));
    }
    return bytes;
}

JSValueRef makeLegacyTypedArray(JSContextRef ctx, TypedArrayKind kind, const void* data, size_t bytes)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSObjectRef constructor = constructorOf(ctx, kind);
    if (!constructor)
        return JSValueMakeUndefined(ctx);
    // The length is in elements, rounded down: 12 bytes make 3 Float32Array elements, or 12 for an
    // ArrayBuffer. The kind must not be None, whose element size is 0.
    const JSValueRef length = makeJSNumber(ctx, double(bytes / typedArrayElementSize(kind)));
    JSObjectRef array = construct(ctx, constructor, 1, &length);
    if (!array)
        return JSValueMakeUndefined(ctx);
    writeLegacyTypedArray(ctx, array, data, bytes);
    return array;
}

// Words go through an Int32Array view whatever the array's kind, so bits are copied and not
// converted: the float 1.0 travels as the integer 1065353216. The array must hold at least the
// given number of bytes, or a view or the set call throws.
void writeLegacyTypedArray(JSContextRef ctx, JSObjectRef object, const void* data, size_t bytes)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto* source = static_cast<const uint8_t*>(data);
    const size_t words = bytes / 4;
    if (words) {
        JSObjectRef view = legacyTypedArrayView(ctx, object, TypedArrayKind::Int32Array, double(words));
        if (!view)
            return;
        std::vector<JSValueRef> values(words);
        for (size_t i = 0; i < words; ++i) {
            uint32_t word;
            std::memcpy(&word, source + i * 4, 4); // little-endian, as the engine's arrays
            values[i] = makeJSNumber(ctx, double(int32_t(word)));
        }
        JSValueRef exception = nullptr;
        JSObjectRef array = JSObjectMakeArray(ctx, words, values.data(), &exception);
        if (!array) {
            reportJSException(ctx, exception);
            return;
        }
        const JSValueRef argument = array;
        if (!callMethod(ctx, view, "set", 1, &argument))
            return;
    }
    if (bytes > words * 4) {
        JSObjectRef view = legacyTypedArrayView(ctx, object, TypedArrayKind::Uint8Array, double(bytes));
        if (!view)
            return;
        // At most 3 bytes are left here: 10 bytes give 2 words, and the loop writes indexes 8 and
        // 9.
        for (size_t i = words * 4; i < bytes; ++i)
            JSObjectSetPropertyAtIndex(ctx, view, unsigned(i), makeJSNumber(ctx, source[i]), nullptr);
    }
}

} // namespace vorel
