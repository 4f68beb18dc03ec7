// The engine value functions: numbers, booleans, null and undefined are read
// and made straight from the bits of a JSValueRef, without entering the engine,
// once probeValueEncoding() has learned and checked the engine's encoding.
// Strings and objects (engine cells) always go through the engine's API.
//
// Before the probe, or when the probe does not recognise the encoding, every
// function here takes the API path, which gives the same results more slowly.
// REQUIRES: main thread only (the thread that runs scripts).
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <cstdint>

namespace vorel {

// What the process learned about its engine; written by probeValueEncoding().
struct ValueEncoding {
    uint32_t int32Tag { 0 }; // high 32 bits of the engine's encoding of the number 0
    uint64_t doubleOffset { 0 }; // added to a double's bits in the engine's encoding
    bool nativeTypedArrays { true }; // the engine's typed-array functions are used
    bool hasIsArray { true }; // JSValueIsArray is used
    bool fastValueBits { false }; // the encoding above was recognised and is read directly
};

// What the engine in use offers. Every engine this runtime links on Linux has
// all of it; tests turn parts off to drive the fallback paths.
struct EngineCapabilities {
    bool nativeTypedArrays { true };
    bool hasIsArray { true };
    bool fastValueBits { true };
};

const ValueEncoding& valueEncoding();

// Learns the engine's value encoding and installs the typed-array support that
// the capabilities ask for (the legacy support when nativeTypedArrays is off).
// Called once per engine set-up, before any conversion runs.
void probeValueEncoding(JSContextRef ctx, const EngineCapabilities& capabilities = {});

// The engine's type of `value`; a null value reads as null.
JSType jsValueGetType(JSContextRef ctx, JSValueRef value);
bool jsValueIsObject(JSContextRef ctx, JSValueRef value);
bool jsValueIsArray(JSContextRef ctx, JSValueRef value);
// A number that the engine keeps in its int32 form whenever `number` is an exact
// int32 other than -0. NaN becomes the engine's one NaN.
JSValueRef makeJSNumber(JSContextRef ctx, double number);
// Missing (null), false, null and undefined read as false and 0.
bool jsValueToBool(JSContextRef ctx, JSValueRef value);
double jsValueToDouble(JSContextRef ctx, JSValueRef value);
// Truncates toward zero to 64 bits and keeps the low 32 (2^32 + 5.7 gives 5).
// NaN gives 0; values past the 64-bit range saturate first (1e30 gives -1).
int32_t jsValueToInt32(JSContextRef ctx, JSValueRef value);
// jsValueToInt32 taken as unsigned, for lengths, ids and GL enumerations.
uint32_t jsValueToUInt32(JSContextRef ctx, JSValueRef value);

// The conversion of jsValueToInt32 on a plain double.
int32_t doubleToInt32(double number);

} // namespace vorel
