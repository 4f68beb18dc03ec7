// Typed arrays and ArrayBuffers in both directions: made from native bytes
// (copied, adopted or left with the caller) and read back from script values.
// With the engine's typed-array API bytes cross without copying wherever the
// owner allows it; the legacy mode (TypedArrayLegacy.h) moves them through
// ordinary script calls for engines without that API.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vorel {

// The engine's typed-array kinds, numbered as scripts and the engine number them.
enum class TypedArrayKind : int32_t {
    Int8Array = 0,
    Int16Array = 1,
    Int32Array = 2,
    Uint8Array = 3,
    Uint8ClampedArray = 4,
    Uint16Array = 5,
    Uint32Array = 6,
    Float32Array = 7,
    Float64Array = 8,
    ArrayBuffer = 9,
    None = 10,
};

// Bytes per element (1 for ArrayBuffer, 0 for None).
uint32_t typedArrayElementSize(TypedArrayKind kind);

// The kind of `value`: None for anything that is not a typed array or an
// ArrayBuffer, including the engine's kinds this runtime does not read (BigInt arrays).
TypedArrayKind jsValueGetTypedArrayType(JSContextRef ctx, JSValueRef value);

// The bytes of a typed array or ArrayBuffer. Borrowed bytes belong to the engine
// and stay valid during the current native call only; owned bytes are a copy
// that this object frees.
class TypedArrayBytes {
public:
    TypedArrayBytes() = default;
    TypedArrayBytes(void* data, size_t byteLength, bool owned)
        : m_data(data)
        , m_byteLength(byteLength)
        , m_owned(owned)
    {
    }
    ~TypedArrayBytes();
    TypedArrayBytes(TypedArrayBytes&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_byteLength(std::exchange(other.m_byteLength, 0))
        , m_owned(std::exchange(other.m_owned, false))
    {
    }
    TypedArrayBytes& operator=(TypedArrayBytes&& other) noexcept;
    TypedArrayBytes(const TypedArrayBytes&) = delete;
    TypedArrayBytes& operator=(const TypedArrayBytes&) = delete;

    void* data() const { return m_data; }
    size_t byteLength() const { return m_byteLength; }
    bool isOwned() const { return m_owned; }
    // Hands the data (and, when owned, the duty to free it) to the caller.
    void* release();

private:
    void* m_data { nullptr };
    size_t m_byteLength { 0 };
    bool m_owned { false };
};

// A new typed array of `kind` (an ArrayBuffer for ArrayBuffer) holding `bytes`
// bytes of `data`. With `adopt` the array takes over `data`, which must come
// from malloc, also when making the array fails; otherwise the bytes are copied.
// Gives undefined (and reports the engine exception) on failure.
JSValueRef makeTypedArray(JSContextRef ctx, TypedArrayKind kind, void* data, size_t bytes, bool adopt);
// A typed array over `data` that stays the caller's: the caller keeps it alive
// for as long as scripts may use the array. Undefined in legacy mode.
JSValueRef makeTypedArrayNoCopy(JSContextRef ctx, TypedArrayKind kind, void* data, size_t bytes);
// The bytes of a typed array or ArrayBuffer of `kind`; empty for anything else.
// A view's bytes are checked to lie inside its buffer before they are handed out.
TypedArrayBytes readTypedArrayBytes(JSContextRef ctx, JSObjectRef object, TypedArrayKind kind);

// True when [offset, offset + length) lies inside [0, size).
constexpr bool fitsIn(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

} // namespace vorel
