// ScriptValue: the 16-byte tagged value in which native code passes arguments
// to script functions and receives their results. A value owns what its type
// word says it owns (a text, a counted object reference, an object array or
// typed data) and releases it exactly once, when it is cleared, overwritten or
// destroyed. Borrowed texts and typed data belong to someone else: the caller
// (argument arrays built for one call) or the engine (bytes of a script's array,
// valid during the current native call only).
// Not thread-safe: main thread only, like everything that touches scripts.
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorel {

class CoreObject;

enum class ScriptValueType : uint32_t {
    None = 0, // no value; as a requested result type: convert by the value's own type
    Undefined = 1, // nothing; as a requested result type: the result is not wanted
    Number = 2,
    Boolean = 3,
    String = 4,
    Object = 5,
    PropertyName = 6,
    JSValue = 9,
    ObjectArray = 112,
    Int8 = 128,
    Uint8 = 129,
    Int16 = 130,
    Uint16 = 131,
    Int32 = 132,
    Uint32 = 133,
    Float32 = 134,
    Float64 = 135,
    ArrayBuffer = 136,
};

// True for the nine typed kinds, which carry an element count.
constexpr bool isTypedScriptValueType(ScriptValueType type)
{
    return uint32_t(type) & 0x80;
}
// Bytes per element of a typed kind; 0 for every other type.
uint32_t scriptValueElementSize(ScriptValueType type);

class ScriptValue {
public:
    static constexpr uint32_t typeMask = 0xff;
    static constexpr uint32_t ownedFlag = 0x100;
    static constexpr uint32_t borrowedFlag = 0x200;

    ScriptValue() = default;
    ~ScriptValue() { clear(); }
    ScriptValue(ScriptValue&& other) noexcept;
    ScriptValue& operator=(ScriptValue&& other) noexcept;
    ScriptValue(const ScriptValue&) = delete;
    ScriptValue& operator=(const ScriptValue&) = delete;

    static ScriptValue undefined();
    static ScriptValue number(double value);
    static ScriptValue boolean(bool value);

    // Releases what the value owns; the value becomes None.
    void clear();

    void setUndefined();
    void setNumber(double value);
    void setBoolean(bool value);
    // An owned text. Without `adopt` the bytes are copied (with a terminating 0);
    // with it the value takes over `text`, a NUL-terminated buffer from malloc.
    // A null text makes JS null (an Object value with a null pointer).
    void setString(const char* text, bool adopt);
    void setString(const char* bytes, size_t length, bool adopt);
    // A text that stays the caller's, for argument arrays of one call.
    // REQUIRES: `text` outlives the value.
    void setBorrowedString(std::string_view text);
    // One counted reference to `object` (null is JS null); with `adopt` the
    // caller's reference is taken over instead of adding one.
    void setObject(CoreObject* object, bool adopt);
    // `count` object pointers, each non-null one counted once. With `adopt` the
    // malloc'ed array and its references are taken over.
    void setObjectArray(CoreObject** objects, uint32_t count, bool adopt);
    // Typed data of a typed kind. With `adopt` the value takes over `data` (from
    // malloc); without it a non-empty buffer is copied. The count is the element count.
    void setTypedArray(ScriptValueType type, void* data, size_t bytes, bool adopt);
    // Typed data that belongs to the engine or the caller and is never freed here.
    void setBorrowedTypedArray(ScriptValueType type, void* data, size_t bytes);
    void setPropertyName(int32_t id);
    // A raw engine value, not protected: valid while the engine keeps it alive.
    void setJSValue(JSValueRef value);

    ScriptValueType type() const { return ScriptValueType(m_typeWord & typeMask); }
    uint32_t typeWord() const { return m_typeWord; }
    uint32_t count() const { return m_count; }
    bool isOwned() const { return m_typeWord & ownedFlag; }
    bool isBorrowed() const { return m_typeWord & borrowedFlag; }

    double numberValue() const { return m_payload.number; }
    bool booleanValue() const { return m_payload.integer; }
    const char* stringValue() const { return m_payload.text; }
    CoreObject* objectValue() const { return m_payload.object; }
    CoreObject* const* objectArrayValue() const { return m_payload.objects; }
    void* dataValue() const { return m_payload.data; }
    int32_t propertyNameValue() const { return int32_t(uint32_t(m_payload.integer)); }
    JSValueRef jsValue() const { return m_payload.value; }

    // Number: the number; String: strtod of the text; anything else 0.
    double toDouble() const;
    // String: false; Number: not 0 (NaN reads as true); typed kinds: a non-zero
    // count; anything else: a non-null payload.
    bool toBool() const;
    // "undefined", "%lf" of a number, "true"/"false", the text, "[Object]" or
    // "null"; the empty text for every other type.
    std::string toString() const;
    // Element count times element size for typed kinds; 0 otherwise.
    size_t byteLength() const;

private:
    void set(ScriptValueType type, uint32_t flags, uint32_t count);

    union Payload {
        double number;
        uint64_t integer;
        char* text;
        CoreObject* object;
        CoreObject** objects;
        void* data;
        JSValueRef value;
    };
    Payload m_payload { .integer = 0 };
    uint32_t m_count { 0 };
    uint32_t m_typeWord { uint32_t(ScriptValueType::None) };
};

static_assert(sizeof(ScriptValue) == 16, "a ScriptValue is 16 bytes: payload, count and type word");

} // namespace vorel
