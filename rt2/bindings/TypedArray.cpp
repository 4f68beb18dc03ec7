// Typed arrays on the engine's typed-array API, with the legacy forms taken
// when the probe found no such API. The engine is handed a deallocator only for
// memory that the new array owns, so borrowed and placeholder memory is never freed.
#include "rt2/bindings/TypedArray.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingException.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/bindings/TypedArrayLegacy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorel {

namespace {

// Stands in for the data of empty arrays, which the engine never reads or writes.
uint8_t s_emptyPlaceholder[1];

void freeBytes(void* bytes, void*)
{
    std::free(bytes);
}

bool isMadeKind(TypedArrayKind kind)
{
    return kind >= TypedArrayKind::Int8Array && kind <= TypedArrayKind::ArrayBuffer;
}

JSValueRef makeEngineArray(JSContextRef ctx, TypedArrayKind kind, void* data, size_t bytes, bool owned)
{
    JSTypedArrayBytesDeallocator deallocator = owned ? freeBytes : nullptr;
    JSValueRef exception = nullptr;
    JSObjectRef array = kind == TypedArrayKind::ArrayBuffer
        ? JSObjectMakeArrayBufferWithBytesNoCopy(ctx, data, bytes, deallocator, nullptr, &exception)
        : JSObjectMakeTypedArrayWithBytesNoCopy(
            ctx, JSTypedArrayType(kind), data, bytes, deallocator, nullptr, &exception);
    // On failure the engine has already run the deallocator of the buffer it wrapped.
    if (!array) {
        reportJSException(ctx, exception);
        return JSValueMakeUndefined(ctx);
    }
    return array;
}

} // namespace

uint32_t typedArrayElementSize(TypedArrayKind kind)
{
    static constexpr uint32_t sizes[] = { 1, 2, 4, 1, 1, 2, 4, 4, 8, 1, 0 };
    const auto index = int32_t(kind);
    return index >= 0 && index <= int32_t(TypedArrayKind::None) ? sizes[index] : 0;
}

TypedArrayKind jsValueGetTypedArrayType(JSContextRef ctx, JSValueRef value)
{
    if (!jsValueIsObject(ctx, value))
        return TypedArrayKind::None;
    if (!valueEncoding().nativeTypedArrays)
        return legacyTypedArrayKind(ctx, value);
    JSValueRef exception = nullptr;
    const JSTypedArrayType type = JSValueGetTypedArrayType(ctx, value, &exception);
    if (exception) {
        std::printf("Failed typedArrayType\n");
        reportJSException(ctx, exception);
        return TypedArrayKind::None;
    }
    // The engine also has kinds (BigInt64Array, BigUint64Array) numbered after
    // None; before, their numbers indexed past the kind tables. They read as None.
    // Pinned by TypedArray.BigIntArraysReadAsNone.
    const auto number = int32_t(type);
    if (number < 0 || number > int32_t(TypedArrayKind::None))
        return TypedArrayKind::None;
    return TypedArrayKind(number);
}

TypedArrayBytes::~TypedArrayBytes()
{
    if (m_owned)
        std::free(m_data);
}

TypedArrayBytes& TypedArrayBytes::operator=(TypedArrayBytes&& other) noexcept
{
    if (this != &other) {
        if (m_owned)
            std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_byteLength = std::exchange(other.m_byteLength, 0);
        m_owned = std::exchange(other.m_owned, false);
    }
    return *this;
}

void* TypedArrayBytes::release()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_byteLength = 0;
    m_owned = false;
    return std::exchange(m_data, nullptr);
}

JSValueRef makeTypedArray(JSContextRef ctx, TypedArrayKind kind, void* data, size_t bytes, bool adopt)
{
    if (!isMadeKind(kind) || (bytes && !data)) {
        log(LogLevel::Error, "makeTypedArray: no data or unknown kind %d", int(kind));
        if (adopt)
            std::free(data);
        return JSValueMakeUndefined(ctx);
    }
    if (!valueEncoding().nativeTypedArrays) {
        JSValueRef array = makeLegacyTypedArray(ctx, kind, data, bytes);
        if (adopt)
            std::free(data);
        return array;
    }
    if (!bytes) {
        if (adopt)
            std::free(data);
        return makeEngineArray(ctx, kind, s_emptyPlaceholder, 0, false);
    }
    void* owned = data;
    if (!adopt) {
        owned = std::malloc(bytes);
        if (!owned) {
            log(LogLevel::Error, "makeTypedArray: out of memory for %zu bytes", bytes);
            return JSValueMakeUndefined(ctx);
        }
        std::memcpy(owned, data, bytes);
    }
    return makeEngineArray(ctx, kind, owned, bytes, true);
}

JSValueRef makeTypedArrayNoCopy(JSContextRef ctx, TypedArrayKind kind, void* data, size_t bytes)
{
    if (!valueEncoding().nativeTypedArrays || !isMadeKind(kind) || (bytes && !data))
        return JSValueMakeUndefined(ctx);
    return makeEngineArray(ctx, kind, bytes ? data : s_emptyPlaceholder, bytes, false);
}

TypedArrayBytes readTypedArrayBytes(JSContextRef ctx, JSObjectRef object, TypedArrayKind kind)
{
    if (!object || !isMadeKind(kind))
        return {};
    if (!valueEncoding().nativeTypedArrays)
        return copyLegacyTypedArray(ctx, object);

    JSValueRef exception = nullptr;
    if (kind == TypedArrayKind::ArrayBuffer) {
        auto* data = static_cast<uint8_t*>(JSObjectGetArrayBufferBytesPtr(ctx, object, &exception));
        const size_t length = exception ? 0 : JSObjectGetArrayBufferByteLength(ctx, object, &exception);
        if (exception) {
            reportJSException(ctx, exception);
            return {};
        }
        return data ? TypedArrayBytes(data, length, false) : TypedArrayBytes();
    }

    auto* base = static_cast<uint8_t*>(JSObjectGetTypedArrayBytesPtr(ctx, object, &exception));
    const size_t offset = exception ? 0 : JSObjectGetTypedArrayByteOffset(ctx, object, &exception);
    const size_t length = exception ? 0 : JSObjectGetTypedArrayByteLength(ctx, object, &exception);
    JSObjectRef buffer = exception ? nullptr : JSObjectGetTypedArrayBuffer(ctx, object, &exception);
    const size_t bufferLength = buffer && !exception ? JSObjectGetArrayBufferByteLength(ctx, buffer, &exception) : 0;
    if (exception) {
        reportJSException(ctx, exception);
        return {};
    }
    if (!base || !length)
        return {};
    // A view whose window no longer fits its buffer (a shrunk or detached
    // buffer) hands out nothing rather than memory past the buffer's end.
    if (!fitsIn(offset, length, bufferLength)) {
        log(LogLevel::Error, "typed array view %zu+%zu lies outside its %zu-byte buffer", offset, length, bufferLength);
        return {};
    }
    return TypedArrayBytes(base + offset, length, false);
}

} // namespace vorel
