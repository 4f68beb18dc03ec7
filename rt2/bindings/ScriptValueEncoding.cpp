// Reading engine values from their bits. On 64-bit builds a JSValueRef is the
// engine's encoded value itself: numbers carry a tag in their high bits, the
// immediates null, false, true and undefined are small constants, and anything
// else points at an engine cell. Numbers and immediates are therefore handled
// here without taking the engine's lock; cells always go to the API.
//
// The probe checks the encoding against values the API makes before trusting it,
// so an engine built with another encoding simply stays on the API path.
#include "rt2/bindings/ScriptValueEncoding.h"

#include "rt2/bindings/JSString.h"
#include "rt2/bindings/TypedArrayLegacy.h"

#include <bit>
#include <cmath>
#include <limits>

namespace vorel {

namespace {

ValueEncoding s_encoding;

constexpr uint64_t immediateLimit = 16;
constexpr uint64_t nullBits = 2;
constexpr uint64_t falseBits = 6;
constexpr uint64_t trueBits = 7;
constexpr uint64_t undefinedBits = 10;

uint64_t bitsOf(JSValueRef value)
{
    return reinterpret_cast<uintptr_t>(value);
}
JSValueRef valueOfBits(uint64_t bits)
{
    return reinterpret_cast<JSValueRef>(static_cast<uintptr_t>(bits));
}

bool isNumberBits(uint64_t bits)
{
    return (bits >> 32) & s_encoding.int32Tag;
}
bool isInt32Bits(uint64_t bits)
{
    return ((bits >> 32) & s_encoding.int32Tag) == s_encoding.int32Tag;
}
double doubleOfBits(uint64_t bits)
{
    return std::bit_cast<double>(bits - s_encoding.doubleOffset);
}

JSType immediateType(uint64_t bits)
{
    switch (bits) {
    case 0:
    case nullBits:
        return kJSTypeNull;
    case falseBits:
    case trueBits:
        return kJSTypeBoolean;
    default:
        return kJSTypeUndefined;
    }
}

// The API path's reading of a missing value, undefined, null and booleans as numbers.
double apiToDouble(JSContextRef ctx, JSValueRef value)
{
    if (!value || JSValueIsUndefined(ctx, value))
        return 0;
    return JSValueToNumber(ctx, value, nullptr);
}

bool encodingMatchesEngine(JSContextRef ctx, uint32_t int32Tag, uint64_t doubleOffset)
{
    if (!int32Tag || !doubleOffset)
        return false;
    const uint64_t minusSeven = (uint64_t(int32Tag) << 32) | uint32_t(-7);
    return bitsOf(JSValueMakeNumber(ctx, -7)) == minusSeven
        && bitsOf(JSValueMakeNumber(ctx, 1.5)) == std::bit_cast<uint64_t>(1.5) + doubleOffset
        && bitsOf(JSValueMakeNull(ctx)) == nullBits && bitsOf(JSValueMakeUndefined(ctx)) == undefinedBits
        && bitsOf(JSValueMakeBoolean(ctx, false)) == falseBits && bitsOf(JSValueMakeBoolean(ctx, true)) == trueBits;
}

} // namespace

const ValueEncoding& valueEncoding()
{
    return s_encoding;
}

void probeValueEncoding(JSContextRef ctx, const EngineCapabilities& capabilities)
{
    const uint64_t zero = bitsOf(JSValueMakeNumber(ctx, 0));
    const uint32_t int32Tag = uint32_t(zero >> 32);
    const uint64_t doubleOffset = zero ^ (zero << 1);
    const bool recognised = encodingMatchesEngine(ctx, int32Tag, doubleOffset);

    s_encoding.int32Tag = recognised ? int32Tag : 0;
    s_encoding.doubleOffset = recognised ? doubleOffset : 0;
    s_encoding.fastValueBits = recognised && capabilities.fastValueBits;
    s_encoding.nativeTypedArrays = capabilities.nativeTypedArrays;
    s_encoding.hasIsArray = capabilities.hasIsArray;
    if (!s_encoding.nativeTypedArrays)
        installLegacyTypedArraySupport(ctx);
}

JSType jsValueGetType(JSContextRef ctx, JSValueRef value)
{
    const uint64_t bits = bitsOf(value);
    if (s_encoding.fastValueBits) {
        if (isNumberBits(bits))
            return kJSTypeNumber;
        if (bits < immediateLimit)
            return immediateType(bits);
    } else if (!value) {
        return kJSTypeNull;
    }
    return JSValueGetType(ctx, value);
}

bool jsValueIsObject(JSContextRef ctx, JSValueRef value)
{
    const uint64_t bits = bitsOf(value);
    if (!value || (s_encoding.fastValueBits && (bits < immediateLimit || isNumberBits(bits))))
        return false;
    return JSValueIsObject(ctx, value);
}

bool jsValueIsArray(JSContextRef ctx, JSValueRef value)
{
    if (!jsValueIsObject(ctx, value))
        return false;
    if (s_encoding.hasIsArray)
        return JSValueIsArray(ctx, value);
    static const JSString arrayName("Array");
    JSValueRef constructor = JSObjectGetProperty(ctx, JSContextGetGlobalObject(ctx), arrayName.get(), nullptr);
    if (!constructor || !JSValueIsObject(ctx, constructor))
        return false;
    return JSValueIsInstanceOfConstructor(ctx, value, const_cast<JSObjectRef>(constructor), nullptr);
}

JSValueRef makeJSNumber(JSContextRef ctx, double number)
{
    if (!s_encoding.fastValueBits)
        return JSValueMakeNumber(ctx, number);
    if (number >= -2147483648.0 && number <= 2147483647.0) {
        const int32_t integer = int32_t(number);
        if (integer == number && !(integer == 0 && std::signbit(number)))
            return valueOfBits((uint64_t(s_encoding.int32Tag) << 32) | uint32_t(integer));
    }
    // A NaN with other payload bits could land on a tag or a pointer once offset;
    // the engine itself keeps a single NaN for the same reason.
    if (std::isnan(number))
        number = std::numeric_limits<double>::quiet_NaN();
    return valueOfBits(std::bit_cast<uint64_t>(number) + s_encoding.doubleOffset);
}

bool jsValueToBool(JSContextRef ctx, JSValueRef value)
{
    const uint64_t bits = bitsOf(value);
    if (s_encoding.fastValueBits) {
        if (isInt32Bits(bits))
            return uint32_t(bits);
        if (isNumberBits(bits))
            return doubleOfBits(bits) != 0; // NaN reads as true
        if (bits < immediateLimit)
            return bits == trueBits;
        return JSValueToBoolean(ctx, value);
    }
    if (!value)
        return false;
    if (JSValueIsNumber(ctx, value))
        return JSValueToNumber(ctx, value, nullptr) != 0; // NaN reads as true, as above
    return JSValueToBoolean(ctx, value);
}

double jsValueToDouble(JSContextRef ctx, JSValueRef value)
{
    const uint64_t bits = bitsOf(value);
    if (s_encoding.fastValueBits) {
        if (isInt32Bits(bits))
            return int32_t(uint32_t(bits));
        if (isNumberBits(bits))
            return doubleOfBits(bits);
        if (bits < immediateLimit)
            return bits == trueBits ? 1 : 0;
        return JSValueToNumber(ctx, value, nullptr);
    }
    return apiToDouble(ctx, value);
}

int32_t doubleToInt32(double number)
{
    // Converting a double outside the 64-bit range is undefined behaviour in C++;
    // it saturates here as the arm64 conversion the runtime was first built on
    // does. Pinned by ScriptValueEncoding.Int32ConversionClamps.
    if (std::isnan(number))
        return 0;
    int64_t wide;
    if (number >= 9223372036854775808.0)
        wide = std::numeric_limits<int64_t>::max();
    else if (number < -9223372036854775808.0)
        wide = std::numeric_limits<int64_t>::min();
    else
        wide = int64_t(number);
    return int32_t(uint32_t(uint64_t(wide)));
}

int32_t jsValueToInt32(JSContextRef ctx, JSValueRef value)
{
    const uint64_t bits = bitsOf(value);
    if (s_encoding.fastValueBits && isInt32Bits(bits))
        return int32_t(uint32_t(bits));
    return doubleToInt32(jsValueToDouble(ctx, value));
}

uint32_t jsValueToUInt32(JSContextRef ctx, JSValueRef value)
{
    return uint32_t(jsValueToInt32(ctx, value));
}

} // namespace vorel
