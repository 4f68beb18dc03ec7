// ScriptValue ownership. Every release goes through clear(), so that a value is
// released exactly once whichever way it ends: overwritten, moved from or destroyed.
#include "rt2/bindings/ScriptValue.h"

#include "rt2/bindings/CoreObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vorel {

// The typed setters treat a result of 0 as "not a typed kind" and refuse the type. An ArrayBuffer
// counts in single bytes.
uint32_t scriptValueElementSize(ScriptValueType type)
{
    switch (type) {
    case ScriptValueType::Int8:
    case ScriptValueType::Uint8:
    case ScriptValueType::ArrayBuffer:
        return 1;
    case ScriptValueType::Int16:
    case ScriptValueType::Uint16:
        return 2;
    case ScriptValueType::Int32:
    case ScriptValueType::Uint32:
    case ScriptValueType::Float32:
        return 4;
    case ScriptValueType::Float64:
        return 8;
    default:
        return 0;
    }
}

// The source is left as None with a zero payload, so its destructor releases nothing and ownership
// has moved whole.
ScriptValue::ScriptValue(ScriptValue&& other) noexcept
    : m_payload(std::exchange(other.m_payload, { .integer = 0 }))
    , m_count(std::exchange(other.m_count, 0))
    , m_typeWord(std::exchange(other.m_typeWord, uint32_t(ScriptValueType::None)))
{
}

ScriptValue& ScriptValue::operator=(ScriptValue&& other) noexcept
{
    // Without this test a self-move would release the payload in clear() and lose the value.
    if (this != &other) {
        clear();
        m_payload = std::exchange(other.m_payload, { .integer = 0 });
        m_count = std::exchange(other.m_count, 0);
        m_typeWord = std::exchange(other.m_typeWord, uint32_t(ScriptValueType::None));
    }
    return *this;
}

ScriptValue ScriptValue::undefined()
{
    ScriptValue value;
    value.setUndefined();
    return value;
}

ScriptValue ScriptValue::number(double number)
{
    ScriptValue value;
    value.setNumber(number);
    return value;
}

ScriptValue ScriptValue::boolean(bool boolean)
{
    ScriptValue value;
    value.setBoolean(boolean);
    return value;
}

void ScriptValue::clear()
{
    const ScriptValueType kind = type();
    // Tests for "not borrowed" instead of "owned" because an Object value holds a counted
    // reference yet carries neither flag. Numbers, booleans, property names and raw engine values
    // match no branch below and are simply zeroed.
    if (m_payload.integer && !isBorrowed()) {
        if (kind == ScriptValueType::Object)
            m_payload.object->deref();
        else if (kind == ScriptValueType::String)
            std::free(m_payload.text);
        else if (kind == ScriptValueType::ObjectArray) {
            // The array owns one reference per non-null element, so these are dropped before the
            // array itself is freed.
            for (uint32_t i = 0; i < m_count; ++i) {
                if (m_payload.objects[i])
                    m_payload.objects[i]->deref();
            }
            std::free(m_payload.objects);
        } else if (isTypedScriptValueType(kind))
            std::free(m_payload.data);
    }
    m_payload.integer = 0;
    m_count = 0;
    m_typeWord = uint32_t(ScriptValueType::None);
}

// Writes only the type word and the count. Setters call clear() first, because the old type word
// is what tells clear() how to release the old payload. An owned String gets 0x100 | 4 = 0x104,
// from which type() masks out 4 again.
void ScriptValue::set(ScriptValueType type, uint32_t flags, uint32_t count)
{
    m_typeWord = uint32_t(type) | flags;
    m_count = count;
}

void ScriptValue::setUndefined()
{
    clear();
    set(ScriptValueType::Undefined, 0, 0);
}

void ScriptValue::setNumber(double value)
{
    clear();
    m_payload.number = value;
    set(ScriptValueType::Number, 0, 0);
}

void ScriptValue::setBoolean(bool value)
{
    clear();
    m_payload.integer = value ? 1 : 0;
    set(ScriptValueType::Boolean, 0, 0);
}

void ScriptValue::setString(const char* text, bool adopt)
{
    // Must come before strlen(), which may not be given a null pointer.
    if (!text) {
        setObject(nullptr, false);
        return;
    }
    setString(text, std::strlen(text), adopt);
}

// REQUIRES: `bytes` does not point into this value's own text, which clear() frees before the copy
// is made. If the allocation fails the value becomes Undefined.
void ScriptValue::setString(const char* bytes, size_t length, bool adopt)
{
    if (!bytes) {
        setObject(nullptr, false);
        return;
    }
    clear();
    char* text = const_cast<char*>(bytes);
    if (!adopt) {
        text = static_cast<char*>(std::malloc(length + 1));
        if (!text) {
            setUndefined();
            return;
        }
        std::memcpy(text, bytes, length);
        text[length] = '\0';
    }
    m_payload.text = text;
    set(ScriptValueType::String, ownedFlag, uint32_t(length));
}

void ScriptValue::setBorrowedString(std::string_view text)
{
    clear();
    // The cast only fits the pointer into the union; the borrowed flag keeps clear() from freeing
    // the text.
    m_payload.text = const_cast<char*>(text.data());
    set(ScriptValueType::String, borrowedFlag, uint32_t(text.size()));
}

void ScriptValue::setObject(CoreObject* object, bool adopt)
{
    // The new reference is taken before clear() drops the old one, so setting the object already
    // held cannot destroy it in between.
    if (object && !adopt)
        object->ref();
    clear();
    m_payload.object = object;
    set(ScriptValueType::Object, 0, 0);
}

// An empty array is stored as a null pointer with count 0. If the copy cannot be allocated, the
// value becomes Undefined and the caller's array and references are untouched.
void ScriptValue::setObjectArray(CoreObject** objects, uint32_t count, bool adopt)
{
    clear();
    CoreObject** array = count ? objects : nullptr;
    if (count && !adopt) {
        array = static_cast<CoreObject**>(std::malloc(sizeof(CoreObject*) * count));
        if (!array) {
            setUndefined();
            return;
        }
        for (uint32_t i = 0; i < count; ++i) {
            array[i] = objects[i];
            if (array[i])
                array[i]->ref();
        }
    } else if (!count && adopt) {
        // Nothing will point to an adopted array of no elements, so it is freed here.
        std::free(objects);
    }
    m_payload.objects = array;
    set(ScriptValueType::ObjectArray, ownedFlag, count);
}

void ScriptValue::setTypedArray(ScriptValueType type, void* data, size_t bytes, bool adopt)
{
    clear();
    const uint32_t elementSize = scriptValueElementSize(type);
    if (!elementSize) {
        // Adoption has already passed the buffer to this value, so it is freed even when the type
        // is refused.
        if (adopt)
            std::free(data);
        setUndefined();
        return;
    }
    void* owned = bytes ? data : nullptr;
    if (bytes && !adopt) {
        owned = std::malloc(bytes);
        if (!owned) {
            // A failed copy keeps the requested kind with no elements, unlike the string and
            // object array setters, which fall back to Undefined.
            setBorrowedTypedArray(type, nullptr, 0);
            return;
        }
        std::memcpy(owned, data, bytes);
    } else if (!bytes && adopt) {
        std::free(data);
    }
    // The count is in whole elements: 12 bytes of Float32 give 3, and 10 bytes of Int32 give 2,
    // for which byteLength() reports 8.
    m_payload.data = owned;
    set(type, ownedFlag, uint32_t(bytes / elementSize));
}

void ScriptValue::setBorrowedTypedArray(ScriptValueType type, void* data, size_t bytes)
{
    clear();
    const uint32_t elementSize = scriptValueElementSize(type);
    // A type that is not a typed kind gives Undefined; `data` is left to its owner.
    if (!elementSize) {
        setUndefined();
        return;
    }
    m_payload.data = bytes ? data : nullptr;
    set(type, borrowedFlag, uint32_t(bytes / elementSize));
}

void ScriptValue::setPropertyName(int32_t id)
{
    clear();
    // Going through uint32_t keeps the upper half of the payload zero. An id of -1 is stored as
    // 4294967295, and propertyNameValue() turns it back into -1.
    m_payload.integer = uint32_t(id);
    set(ScriptValueType::PropertyName, 0, 0);
}

void ScriptValue::setJSValue(JSValueRef value)
{
    clear();
    m_payload.value = value;
    set(ScriptValueType::JSValue, 0, 0);
}

// Text is read up to the first character that does not fit a number, so "12px" gives 12 and "px"
// gives 0. A Boolean gives 0 even when true.
double ScriptValue::toDouble() const
{
    switch (type()) {
    case ScriptValueType::Number:
        return m_payload.number;
    case ScriptValueType::String:
        return m_payload.text ? std::strtod(m_payload.text, nullptr) : 0;
    default:
        return 0;
    }
}

bool ScriptValue::toBool() const
{
    const ScriptValueType kind = type();
    if (kind == ScriptValueType::String)
        return false;
    if (kind == ScriptValueType::Number)
        return m_payload.number != 0;
    if (isTypedScriptValueType(kind))
        return m_count;
    return m_payload.integer;
}

std::string ScriptValue::toString() const
{
    switch (type()) {
    case ScriptValueType::Undefined:
        return "undefined";
    case ScriptValueType::Number: {
        char text[400]; // "%lf" of the largest double has 309 digits before the point
        std::snprintf(text, sizeof text, "%lf", m_payload.number);
        return text;
    }
    case ScriptValueType::Boolean:
        return m_payload.integer ? "true" : "false";
    case ScriptValueType::String:
        // Built from the count, so zero bytes inside the text are kept.
        return std::string(m_payload.text, m_count);
    case ScriptValueType::Object:
        return m_payload.object ? "[Object]" : "null";
    default:
        return {};
    }
}

size_t ScriptValue::byteLength() const
{
    // Widened before multiplying: 536870912 Float64 elements make 4294967296 bytes, which would
    // wrap to 0 in 32 bits. Strings and object arrays have a count too, but their element size of
    // 0 makes the result 0.
    return size_t(m_count) * scriptValueElementSize(type());
}

} // namespace vorel
