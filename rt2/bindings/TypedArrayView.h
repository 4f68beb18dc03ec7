// The views through which bindings read typed-array arguments. A view lives for
// one binding call: its bytes are the engine's (valid during the call) or an
// owned copy. Views that write back (legacy mode, plain arrays) do so when they
// are destroyed, before the call returns to the script.
// REQUIRES: main thread only; the viewed value is an argument of the current call.
#pragma once

#include "rt2/bindings/TypedArray.h"

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>
#include <cstdint>

namespace vorel {

enum class TypedArrayViewType : int32_t {
    None = 0,
    Uint8 = 1, // Uint8Array and Uint8ClampedArray
    Int8 = 2,
    Uint16 = 3,
    Int16 = 4,
    Uint32 = 5,
    Int32 = 6,
    Float32 = 7,
    Float64 = 8,
    ArrayBuffer = 9,
};

TypedArrayViewType typedArrayViewTypeOf(TypedArrayKind kind);

// The bytes of a typed array or ArrayBuffer; empty for anything else.
class TypedArrayView {
public:
    TypedArrayView() = default;
    TypedArrayView(JSContextRef ctx, JSValueRef value);
    TypedArrayView(TypedArrayView&&) = default;
    TypedArrayView& operator=(TypedArrayView&&) = delete;

    void* data() const { return m_bytes.data(); }
    template <typename T> T* dataAs() const { return static_cast<T*>(m_bytes.data()); }
    size_t byteLength() const { return m_bytes.byteLength(); }
    TypedArrayViewType type() const { return m_type; }
    bool isOwned() const { return m_bytes.isOwned(); }

protected:
    TypedArrayBytes m_bytes;
    TypedArrayViewType m_type { TypedArrayViewType::None };
};

// A view that native code writes into. In legacy mode the bytes are a zeroed
// copy that the destructor writes back into the array.
class MutableTypedArrayView : public TypedArrayView {
public:
    MutableTypedArrayView(JSContextRef ctx, JSValueRef value);
    ~MutableTypedArrayView();
    MutableTypedArrayView(MutableTypedArrayView&& other) noexcept;

private:
    JSContextRef m_context { nullptr };
    JSObjectRef m_writeBack { nullptr };
};

// An Int32Array's bytes, or a copy of a plain array's elements as int32.
class Int32ArrayView : public TypedArrayView {
public:
    Int32ArrayView(JSContextRef ctx, JSValueRef value);
};

// A Float32Array's bytes, or a copy of a plain array's elements as float.
class Float32ArrayView : public TypedArrayView {
public:
    Float32ArrayView(JSContextRef ctx, JSValueRef value);
};

// A Uint8Array's (or Uint8ClampedArray's) bytes. In legacy mode, and for a plain
// array, a zeroed buffer of the array's length that the destructor writes back.
class Uint8ArrayView : public TypedArrayView {
public:
    Uint8ArrayView(JSContextRef ctx, JSValueRef value);
    ~Uint8ArrayView();
    Uint8ArrayView(Uint8ArrayView&& other) noexcept;

private:
    JSContextRef m_context { nullptr };
    JSObjectRef m_writeBack { nullptr };
    bool m_writeBackIsPlainArray { false };
};

} // namespace vorel
