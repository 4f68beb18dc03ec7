// Typed-array views. Lengths read from scripts (plain arrays, legacy
// byteLength) size native buffers only after they are checked, and every
// element is read and written through the engine, never by raw pointer.
#include "rt2/bindings/TypedArrayView.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/ScriptPropertyName.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/bindings/TypedArrayLegacy.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace vorel {

namespace {

// Gives native bindings a pointer to the elements of a script array and carries writes back where
// that pointer leads to a separate buffer. Each constructor classifies the value, fills m_bytes
// and sets the view type; a value it does not accept leaves the type None and no bytes. For plain
// arrays, and for writable views without native typed arrays, an owned buffer stands in for the
// array. The two writable views then remember the array in m_writeBack, and a non-null m_writeBack
// makes their destructors copy the buffer into it.
JSObjectRef objectOf(JSContextRef ctx, JSValueRef value)
{
    return jsValueIsObject(ctx, value) ? const_cast<JSObjectRef>(value) : nullptr;
}

uint32_t plainArrayLength(JSContextRef ctx, JSObjectRef array)
{
    return jsValueToUInt32(
        ctx, JSObjectGetProperty(ctx, array, ScriptPropertyName::get(ScriptPropertyNameId::Length), nullptr));
}

// A zero-filled owned buffer of `bytes` bytes; empty when bytes is 0 or memory runs out.
TypedArrayBytes zeroedBytes(size_t bytes)
{
    if (!bytes)
        return {};
    void* data = std::calloc(bytes, 1);
    if (!data) {
        log(LogLevel::Error, "typed array view: out of memory for %zu bytes", bytes);
        return {};
    }
    return TypedArrayBytes(data, bytes, true);
}

// The length is read once and fixes the buffer's size. If a getter shrinks the array during the
// loop, the remaining indexes read as undefined and end up as 0, and the writes stay inside the
// buffer.
template <typename Element> TypedArrayBytes plainArrayCopy(JSContextRef ctx, JSObjectRef array)
{
    const uint32_t length = plainArrayLength(ctx, array);
    TypedArrayBytes bytes = zeroedBytes(size_t(length) * sizeof(Element));
    auto* elements = static_cast<Element*>(bytes.data());
    if (!elements)
        return bytes;
    for (uint32_t i = 0; i < length; ++i) {
        double number = jsValueToDouble(ctx, JSObjectGetPropertyAtIndex(ctx, array, i, nullptr));
        // Holes and undefined become NaN as numbers and are stored as 0, so [1, undefined, 3]
        // gives 1, 0, 3 for either element type.
        if (std::isnan(number))
            number = 0;
        // In C++ a plain cast of a double outside the int32 range is undefined, so integers take a
        // conversion function.
        if constexpr (std::is_same_v<Element, int32_t>)
            elements[i] = doubleToInt32(number);
        else
            elements[i] = Element(number);
    }
    return bytes;
}

// The bytes of an array of `wanted` kind, or a copy of a plain array's elements.
template <typename Element>
bool readElementArray(JSContextRef ctx, JSValueRef value, TypedArrayKind wanted, TypedArrayBytes& bytes)
{
    JSObjectRef object = objectOf(ctx, value);
    if (!object)
        return false;
    if (jsValueGetTypedArrayType(ctx, value) == wanted) {
        bytes = readTypedArrayBytes(ctx, object, wanted);
        // True even when the bytes are empty, as for a zero-length array. The view then has its
        // type but a null data pointer, so callers must check the length as well as the type.
        return true;
    }
    if (!jsValueIsArray(ctx, value))
        return false;
    bytes = plainArrayCopy<Element>(ctx, object);
    return true;
}

bool isUint8Kind(TypedArrayKind kind)
{
    return kind == TypedArrayKind::Uint8Array || kind == TypedArrayKind::Uint8ClampedArray;
}

} // namespace

// The two enums number the kinds differently, so a cast would not do: Int8Array is 0 as a kind and
// 2 as a view type. Both Uint8 kinds map to one view type and cannot be told apart afterwards.
TypedArrayViewType typedArrayViewTypeOf(TypedArrayKind kind)
{
    switch (kind) {
    case TypedArrayKind::Uint8Array:
    case TypedArrayKind::Uint8ClampedArray:
        return TypedArrayViewType::Uint8;
    case TypedArrayKind::Int8Array:
        return TypedArrayViewType::Int8;
    case TypedArrayKind::Uint16Array:
        return TypedArrayViewType::Uint16;
    case TypedArrayKind::Int16Array:
        return TypedArrayViewType::Int16;
    case TypedArrayKind::Uint32Array:
        return TypedArrayViewType::Uint32;
    case TypedArrayKind::Int32Array:
        return TypedArrayViewType::Int32;
    case TypedArrayKind::Float32Array:
        return TypedArrayViewType::Float32;
    case TypedArrayKind::Float64Array:
        return TypedArrayViewType::Float64;
    case TypedArrayKind::ArrayBuffer:
        return TypedArrayViewType::ArrayBuffer;
    default:
        return TypedArrayViewType::None;
    }
}

TypedArrayView::TypedArrayView(JSContextRef ctx, JSValueRef value)
{
    VOREL_ASSERT_MAIN_THREAD();
    const TypedArrayKind kind = jsValueGetTypedArrayType(ctx, value);
    if (kind == TypedArrayKind::None)
        return;
    // The cast is valid because a kind other than None implies that the value is an object.
    m_bytes = readTypedArrayBytes(ctx, const_cast<JSObjectRef>(value), kind);
    m_type = typedArrayViewTypeOf(kind);
}

MutableTypedArrayView::MutableTypedArrayView(JSContextRef ctx, JSValueRef value)
    : m_context(ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    const TypedArrayKind kind = jsValueGetTypedArrayType(ctx, value);
    if (kind == TypedArrayKind::None)
        return;
    auto* object = const_cast<JSObjectRef>(value);
    m_type = typedArrayViewTypeOf(kind);
    if (valueEncoding().nativeTypedArrays) {
        m_bytes = readTypedArrayBytes(ctx, object, kind);
        return;
    }
    const int64_t length = legacyTypedArrayByteLength(ctx, object);
    // The array's present contents are not read, and the whole buffer is written back, so a byte
    // that native code leaves untouched becomes 0 in the array. A length of -1 (unusable
    // byteLength) is treated as 0.
    m_bytes = zeroedBytes(length > 0 ? size_t(length) : 0);
    if (m_bytes.data())
        m_writeBack = object;
}

// Clearing the source's m_writeBack leaves just one of the two objects to write back. The base
// initializer moves only the TypedArrayView part, so the members read from other after it are
// still intact.
MutableTypedArrayView::MutableTypedArrayView(MutableTypedArrayView&& other) noexcept
    : TypedArrayView(std::move(other))
    , m_context(other.m_context)
    , m_writeBack(std::exchange(other.m_writeBack, nullptr))
{
    VOREL_ASSERT_MAIN_THREAD();
}

// This body runs before the base class destroys m_bytes, so the buffer still exists while it is
// copied into the array.
MutableTypedArrayView::~MutableTypedArrayView()
{
    if (m_writeBack)
        writeLegacyTypedArray(m_context, m_writeBack, m_bytes.data(), m_bytes.byteLength());
}

Int32ArrayView::Int32ArrayView(JSContextRef ctx, JSValueRef value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (readElementArray<int32_t>(ctx, value, TypedArrayKind::Int32Array, m_bytes))
        m_type = TypedArrayViewType::Int32;
}

Float32ArrayView::Float32ArrayView(JSContextRef ctx, JSValueRef value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (readElementArray<float>(ctx, value, TypedArrayKind::Float32Array, m_bytes))
        m_type = TypedArrayViewType::Float32;
}

Uint8ArrayView::Uint8ArrayView(JSContextRef ctx, JSValueRef value)
    : m_context(ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    JSObjectRef object = objectOf(ctx, value);
    if (!object)
        return;
    const TypedArrayKind kind = jsValueGetTypedArrayType(ctx, value);
    if (isUint8Kind(kind)) {
        m_type = TypedArrayViewType::Uint8;
        // The native branch returns before m_writeBack is set, so its destructor does nothing. The
        // legacy and plain-array branches both continue to the assignment at the end.
        if (valueEncoding().nativeTypedArrays) {
            m_bytes = readTypedArrayBytes(ctx, object, kind);
            return;
        }
        const int64_t length = legacyTypedArrayByteLength(ctx, object);
        m_bytes = zeroedBytes(length > 0 ? size_t(length) : 0);
    } else if (jsValueIsArray(ctx, value)) {
        m_type = TypedArrayViewType::Uint8;
        // One byte per element: an array of 5 elements gets 5 zeroed bytes, and its present values
        // are not read.
        m_bytes = zeroedBytes(plainArrayLength(ctx, object));
        m_writeBackIsPlainArray = true;
    }
    if (m_bytes.data())
        m_writeBack = object;
}

// The plain-array flag may stay set in the source, since the destructor looks at it only when
// m_writeBack is non-null.
Uint8ArrayView::Uint8ArrayView(Uint8ArrayView&& other) noexcept
    : TypedArrayView(std::move(other))
    , m_context(other.m_context)
    , m_writeBack(std::exchange(other.m_writeBack, nullptr))
    , m_writeBackIsPlainArray(other.m_writeBackIsPlainArray)
{
    VOREL_ASSERT_MAIN_THREAD();
}

Uint8ArrayView::~Uint8ArrayView()
{
    if (!m_writeBack)
        return;
    if (!m_writeBackIsPlainArray) {
        writeLegacyTypedArray(m_context, m_writeBack, m_bytes.data(), m_bytes.byteLength());
        return;
    }
    // A plain array has no underlying buffer to view, so each byte is stored as a number element
    // of its own.
    const auto* bytes = dataAs<uint8_t>();
    for (size_t i = 0; i < m_bytes.byteLength(); ++i)
        JSObjectSetPropertyAtIndex(m_context, m_writeBack, unsigned(i), makeJSNumber(m_context, bytes[i]), nullptr);
}

} // namespace vorel
